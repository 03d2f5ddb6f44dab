#include "frame/SpriteSheet.h"

#include "frame/checked/CheckedBitmap.h"
#include "frame/GlTransform.h"
#include "frame/platform/Platform.h"

#include <allegro.h>
#include <alleggl.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A picture that two owners need (the player's sheet, the black picture) is
// loaded once: the second owner takes the textures the first one made, as
// long as the file is the same and unchanged. Each texture counts the slots
// holding it and is deleted with its last holder.
namespace {

struct LoadedPicture {
    std::string key;
    std::vector<std::pair<int, TextureSlot>> slots; // slot number, texture
};

std::vector<LoadedPicture> s_loaded;
std::map<unsigned int, int> s_holders;

// The file's identity and state and how it is cut; empty when the file
// cannot be read, which is then loaded (and reported) as usual.
std::string pictureKey(const char* path, int cellSize)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return std::string();
    char key[160];
    std::snprintf(key, sizeof key, "%llu:%llu:%lld:%lld.%09ld:%d", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                  static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec, cellSize);
    return key;
}

const LoadedPicture* findLoaded(const std::string& key)
{
    if (key.empty())
        return nullptr;
    for (const LoadedPicture& picture : s_loaded) {
        if (picture.key == key)
            return &picture;
    }
    return nullptr;
}

// Lets go of a slot's texture; the last holder deletes it.
void releaseTexture(unsigned int& texture)
{
    if (texture == 0)
        return;
    auto held = s_holders.find(texture);
    if (held != s_holders.end()) {
        if (--held->second > 0) {
            texture = 0;
            return;
        }
        s_holders.erase(held);
        for (auto it = s_loaded.begin(); it != s_loaded.end();) {
            bool uses = false;
            for (const auto& slot : it->slots)
                uses = uses || slot.second.texture == texture;
            it = uses ? s_loaded.erase(it) : it + 1;
        }
    }
    glDeleteTextures(1, &texture);
    texture = 0;
}

// Records the slots a load has just filled, each texture held once.
void rememberLoaded(const std::string& key, const TextureSlot* slots, const std::vector<int>& filled)
{
    if (key.empty())
        return;
    LoadedPicture picture{key, {}};
    for (int n : filled) {
        picture.slots.emplace_back(n, slots[n]);
        ++s_holders[slots[n].texture];
    }
    s_loaded.push_back(picture);
}

// Puts a loaded picture's textures into these slots, one more holder each.
// Letting go of a slot's old texture can erase records, so this works on its
// own copy of the record; and it holds each texture before it lets go of the
// old one, so a slot that already holds that very texture keeps it.
void share(LoadedPicture picture, TextureSlot* slots)
{
    for (const auto& loaded : picture.slots) {
        TextureSlot& slot = slots[loaded.first];
        ++s_holders[loaded.second.texture];
        releaseTexture(slot.texture);
        slot = loaded.second;
    }
}

// The slots a sheet cut into cells of this size fills.
std::vector<int> cellSlots(int cellSize)
{
    std::vector<int> filled;
    for (int y = 0; y < 256; y += cellSize) {
        for (int x = 0; x < 256; x += cellSize)
            filled.push_back((y / cellSize) * 8 + x / cellSize);
    }
    return filled;
}

} // namespace

// True when no pixel of the picture is its mask colour, the one colour that
// becomes transparent in a masked texture.
static bool hasNoMaskPixel(BITMAP* picture)
{
    int mask = bitmap_mask_color(picture);
    for (int y = 0; y < picture->h; ++y) {
        for (int x = 0; x < picture->w; ++x) {
            if (getpixel(picture, x, y) == mask)
                return false;
        }
    }
    return true;
}

int TextureSlot::load(const char* path)
{
    BITMAP* picture = loadCheckedBitmap(path);
    if (!picture) {
        showMessage("Error Loading Bitmap!");
        return 0;
    }
    GLuint made = allegro_gl_make_masked_texture(picture);
    releaseTexture(texture);
    texture = made;
    opaque = hasNoMaskPixel(picture);
    destroy_bitmap(picture);
    return 1;
}

SpriteSheet::~SpriteSheet()
{
    for (TextureSlot& slot : slots)
        releaseTexture(slot.texture);
}

int SpriteSheet::addImage(const char* path)
{
    if (count == capacity) {
        showMessage("No room for more sprites!");
        return -1;
    }
    std::string key = pictureKey(path, 0);
    if (const LoadedPicture* loaded = findLoaded(key)) {
        // A whole picture is remembered as slot 0 of the slots from its own.
        share(*loaded, &slots[count]);
        return count++;
    }
    if (!slots[count].load(path)) {
        // The second box shows the path as it stands, never as a format.
        showMessage(path);
        return -1;
    }
    rememberLoaded(key, &slots[count], {0});
    return count++;
}

int SpriteSheet::loadCells32(const char* path) { return loadSharedCells(path, 32); }
int SpriteSheet::loadCells64(const char* path) { return loadSharedCells(path, 64); }

int SpriteSheet::loadSharedCells(const char* path, int cellSize)
{
    std::string key = pictureKey(path, cellSize);
    if (const LoadedPicture* loaded = findLoaded(key)) {
        share(*loaded, slots);
        return 1;
    }
    if (!loadCells(path, cellSize))
        return 0;
    rememberLoaded(key, slots, cellSlots(cellSize));
    return 1;
}

int SpriteSheet::loadCells(const char* path, int cellSize)
{
    BITMAP* picture = loadCheckedBitmap(path);
    BITMAP* cell = create_bitmap(cellSize, cellSize);
    if (cell)
        clear_to_color(cell, makecol(255, 0, 255));
    if (!picture || !cell) {
        showMessagef("Error Loading Bitmap: %s", path);
        if (picture)
            destroy_bitmap(picture);
        if (cell)
            destroy_bitmap(cell);
        return 0;
    }
    for (int y = 0; y < 256; y += cellSize) {
        for (int x = 0; x < 256; x += cellSize) {
            blit(picture, cell, x, y, 0, 0, cellSize, cellSize);
            TextureSlot& slot = slots[(y / cellSize) * 8 + x / cellSize];
            releaseTexture(slot.texture);
            slot.texture = allegro_gl_make_masked_texture(cell);
            slot.opaque = hasNoMaskPixel(cell);
        }
    }
    destroy_bitmap(picture);
    destroy_bitmap(cell);
    return 1;
}

void SpriteSheet::drawSprite(float x, float y, int slot, int orientation, float w, float h, float angle,
                             int texEnvMode, float r, float g, float b, float a, int additive)
{
    setDrawState(slot, texEnvMode, r, g, b, a, additive);
    drawQuad(x, y, orientation, w, h, angle);
}

void SpriteSheet::setDrawState(int slot, int texEnvMode, float r, float g, float b, float a, int additive)
{
    glBindTexture(GL_TEXTURE_2D, slots[slot].texture);
    // A fully opaque picture at full alpha, blended normally, replaces what
    // lies below it: the same pixels come out with blending and the alpha
    // test off (the alpha test lets every fragment through, and an opaque
    // one would pass any test of alpha 1 anyway), for less work in the
    // rasterizer. Tinting such a picture by white multiplies every channel by
    // one, so replacing by the texture's colour gives the same pixels without
    // the multiply. Every sprite sets these for itself, so a run of opaque
    // cells (the floor) turns them off once.
    bool solid = slots[slot].opaque && a >= 1.0f && !additive;
    bool untinted = solid && texEnvMode == 0 && r >= 1.0f && g >= 1.0f && b >= 1.0f;
    if (solid) {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
    } else {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
    }
    glBlendFunc(GL_SRC_ALPHA, additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    // Replacing stays set after the draw: a run of untinted opaque cells
    // keeps one state (changing the mode back and forth around every cell
    // costs the rasterizer more than the multiply saves). A sprite that
    // keeps the current mode gets the tinting mode the replacing stands for.
    static bool s_replacing = false;
    if (texEnvMode == 0) {
        static const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, untinted ? GL_REPLACE : GL_MODULATE);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, black);
        s_replacing = untinted;
    } else if (texEnvMode == 1) {
        static const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
        s_replacing = false;
    } else if (s_replacing) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        s_replacing = false;
    }
    glEnable(GL_TEXTURE_2D);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glColor4f(r, g, b, a);
}

void SpriteSheet::drawQuad(float x, float y, int orientation, float w, float h, float angle)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glRotatef(angle, 0.0f, 0.0f, 1.0f);

    float left = w * -0.5f;
    float right = w * 0.5f;
    float bottom = h * -0.5f;
    float top = h * 0.5f;
    // Mirroring swaps the texture's left and right edges.
    int u0 = orientation == 1 ? 0 : 1;
    int u1 = 1 - u0;
    glBegin(GL_QUADS);
    glTexCoord2i(u0, 0);
    glVertex2f(left, bottom);
    glTexCoord2i(u1, 0);
    glVertex2f(right, bottom);
    glTexCoord2i(u1, 1);
    glVertex2f(right, top);
    glTexCoord2i(u0, 1);
    glVertex2f(left, top);
    glEnd();
    glPopMatrix();
}

int SpriteSheet::drawTiles(const float* xs, const float* ys, int count, int slot, float w, float h)
{
    GlTransform transform;
    if (!transform.read()) {
        for (int i = 0; i < count; ++i)
            drawSprite(xs[i], ys[i], slot, 1, w, h, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        return 0;
    }
    setDrawState(slot, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
    // drawQuad's corners and texture coordinates, unmirrored. Turning by 0
    // degrees leaves the GL's matrix as it was, so a tile's corners are
    // placed under the matrix moved to the tile alone.
    const float left = w * -0.5f, right = w * 0.5f, bottom = h * -0.5f, top = h * 0.5f;
    const float cornerX[4] = {left, right, right, left};
    const float cornerY[4] = {bottom, bottom, top, top};
    const int u[4] = {0, 1, 1, 0};
    const int v[4] = {0, 0, 1, 1};
    bool batching = false;
    int batched = 0;
    for (int i = 0; i < count; ++i) {
        GLfloat column[4] = {transform.m[12], transform.m[13], transform.m[14], transform.m[15]};
        transform.translate(column, xs[i], ys[i]);
        GLfloat corners[4][4];
        bool inside = true;
        for (int k = 0; k < 4; ++k) {
            transform.place(column, cornerX[k], cornerY[k], corners[k]);
            inside = inside && GlTransform::insideWindow(corners[k]);
        }
        if (!inside) {
            // A tile reaching past the window is drawn on its own, in its
            // turn, as drawSprite draws it.
            if (batching) {
                glEnd();
                glPopMatrix();
                batching = false;
            }
            drawQuad(xs[i], ys[i], 1, w, h, 0.0f);
            continue;
        }
        if (!batching) {
            glPushMatrix();
            glLoadIdentity();
            glBegin(GL_QUADS);
            batching = true;
        }
        for (int k = 0; k < 4; ++k) {
            glTexCoord2i(u[k], v[k]);
            glVertex4fv(corners[k]);
        }
        ++batched;
    }
    if (batching) {
        glEnd();
        glPopMatrix();
    }
    return batched;
}
