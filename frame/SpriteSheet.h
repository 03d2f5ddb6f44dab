#pragma once

// One OpenGL texture name; 0 means no texture.
class TextureSlot {
public:
    unsigned int texture = 0;
    // True when the picture has no pixel of the mask colour: at full alpha
    // such a texture is drawn without blending or the alpha test (and
    // untinted, without the multiply by white), which gives the same pixels
    // for less work.
    bool opaque = false;

    // Loads a picture into this slot as a masked texture. 1 on success; on
    // failure shows "Error Loading Bitmap!" and keeps the old texture.
    int load(const char* path);
};

// Up to 128 textures: whole pictures one per slot (at most 100), or the cells
// of a 256x256 sheet cut into 32x32 or 64x64 pieces at slot row * 8 + column.
// Magenta (255, 0, 255) is transparent. The sheet owns its textures.
class SpriteSheet {
public:
    static const int SLOT_COUNT = 128;

    int count = 0;
    int capacity = 100;
    TextureSlot slots[SLOT_COUNT];

    SpriteSheet() = default;
    ~SpriteSheet();
    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // Adds a whole picture at the next free slot; returns that slot or -1.
    int addImage(const char* path);
    int loadCells32(const char* path);
    int loadCells64(const char* path);

    // Draws one slot as a quad centred at (x, y), w by h world units, turned
    // by angle degrees counter-clockwise. orientation 1 draws the picture as
    // loaded, any other value mirrors it left to right. texEnvMode 0 tints the
    // picture, 1 flashes it white; additive non-zero adds it onto the frame.
    void drawSprite(float x, float y, int slot, int orientation, float w, float h, float angle,
                    int texEnvMode, float r, float g, float b, float a, int additive);

    // Draws one slot untinted, unturned, as loaded and at full alpha, w by h,
    // centred at each of the count points in turn: the pixels drawSprite
    // gives for each, with the pieces wholly within the window drawn in one
    // batch where the GL's matrices allow it. Returns how many were batched.
    int drawTiles(const float* xs, const float* ys, int count, int slot, float w, float h);

private:
    // The GL state drawSprite sets for a slot, and the quad it draws.
    void setDrawState(int slot, int texEnvMode, float r, float g, float b, float a, int additive);
    static void drawQuad(float x, float y, int orientation, float w, float h, float angle);

    // Takes the textures of the same file already loaded and cut the same
    // way by another sheet, or loads and cuts it.
    int loadSharedCells(const char* path, int cellSize);
    int loadCells(const char* path, int cellSize);
};
