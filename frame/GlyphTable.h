#pragma once

struct FONT;

// One copy of a text: where AllegroGL's printf would be asked to put it, and
// in which colour.
struct TextCopy {
    float x;
    float y;
    int colour;
};

// A textured font's glyphs as AllegroGL's printf draws them (each glyph's
// quad, with its texture coordinates, and the step to the next glyph),
// learnt once from AllegroGL itself. Drawing a text from the table puts every
// glyph of every copy into one display list, called once, where printf calls
// one display list per glyph; and it gives the same pixels: each corner gets
// the position the GL's own matrix arithmetic gives it when printf draws the
// glyph.
//
// Only fonts made by makeTextFont have a table; the others, and any text the
// table cannot draw the same way, are left to printf.
class GlyphTable {
public:
    struct Vertex {
        float x, y; // glyph-local position, before the glyph's own step
        float s, t; // texture coordinates
    };
    struct Glyph {
        bool drawn = false; // false: this character goes through printf
        Vertex corners[4];
        float advance = 0.0f;
    };

    // Draws the copies in order, as printf called once per copy would, and
    // returns true; or draws nothing and returns false where the text, the
    // font or the GL's state is not one the table can draw the same way, and
    // while batching is off (GlTransform::setBatching).
    static bool draw(FONT* font, const char* text, const TextCopy* copies, int count);

private:
    friend FONT* makeTextFont(FONT* source, float scale);
    friend void destroyTextFont(FONT* font);

    explicit GlyphTable(FONT* font);
    // The table of the font, if the font at that address is still the one
    // it was made for; a table whose font was freed some other way than
    // destroyTextFont is dropped here, so that a later font at the same
    // address is never drawn with it.
    static GlyphTable* find(FONT* font);
    // Drops the table kept for that address, if any.
    static void forget(FONT* font);
    void learn();
    bool covers(const char* text) const;

    FONT* font_;
    // What the font was made of: AllegroGL's data for it and its one
    // texture. A later font at the same address is made with data and a
    // texture of its own, which would both have to come back at the same
    // places for it to pass as this one.
    void* fontData_;
    unsigned int fontTexture_ = 0;
    bool learnt_ = false;
    bool usable_ = false;
    unsigned int list_ = 0; // the display list each batch is compiled into
    Glyph glyphs_[256];
};

// A textured font made by AllegroGL from an Allegro font, scale font pixels
// to a world unit, and known to the text batching; nullptr if AllegroGL
// cannot make it. Fonts made here are destroyed with destroyTextFont.
FONT* makeTextFont(FONT* source, float scale);
void destroyTextFont(FONT* font);
