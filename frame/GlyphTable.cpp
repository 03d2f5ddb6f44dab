#include "frame/GlyphTable.h"

#include "frame/GlTransform.h"

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The tables of the fonts made by makeTextFont. A handful of fonts at most.
std::vector<std::unique_ptr<GlyphTable>>& tables()
{
    static std::vector<std::unique_ptr<GlyphTable>> s_tables;
    return s_tables;
}

// The characters learnt: those a text can hold besides its end.
const int FIRST_CHARACTER = 32;
const int LAST_CHARACTER = 126;

// Values a feedback vertex holds in GL_3D_COLOR_TEXTURE: x, y, z, the colour
// (4) and the texture coordinates (4).
const int FEEDBACK_VERTEX = 11;

// A glyph corner where the GL puts it, with its texture coordinates.
struct Corner {
    float position[4];
    float s, t;
};

struct FedBackVertex {
    float x, z, s, t;
};

// Prints the text in feedback mode and returns the vertices of the triangles
// the GL would have drawn, in their order; empty unless every polygon fed
// back is a triangle.
std::vector<FedBackVertex> feedBack(FONT* font, const char* text)
{
    static GLfloat buffer[1024];
    glFeedbackBuffer(sizeof buffer / sizeof buffer[0], GL_3D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    allegro_gl_printf(font, 0.0f, 0.0f, 0.0f, makecol(255, 255, 255), "%s", text);
    GLint values = glRenderMode(GL_RENDER);
    std::vector<FedBackVertex> vertices;
    for (GLint i = 0; i < values;) {
        if (buffer[i] != GL_POLYGON_TOKEN || i + 1 >= values || buffer[i + 1] != 3.0f)
            return {};
        i += 2;
        for (int k = 0; k < 3; ++k, i += FEEDBACK_VERTEX) {
            if (i + FEEDBACK_VERTEX > values)
                return {};
            const GLfloat* v = buffer + i;
            vertices.push_back(FedBackVertex{v[0], v[2], v[7], v[8]});
        }
    }
    return vertices;
}

} // namespace

GlyphTable::GlyphTable(FONT* font)
    : font_(font)
    , fontData_(font->data)
{
    GLuint textures[2];
    if (allegro_gl_list_font_textures(font, textures, 2) == 1)
        fontTexture_ = textures[0];
}

GlyphTable* GlyphTable::find(FONT* font)
{
    for (const std::unique_ptr<GlyphTable>& t : tables()) {
        if (t->font_ != font)
            continue;
        GLuint textures[2];
        if (font->data == t->fontData_ && allegro_gl_list_font_textures(font, textures, 2) == 1 &&
            textures[0] == t->fontTexture_)
            return t.get();
        forget(font);
        return nullptr;
    }
    return nullptr;
}

void GlyphTable::forget(FONT* font)
{
    std::vector<std::unique_ptr<GlyphTable>>& all = tables();
    for (auto t = all.begin(); t != all.end();) {
        if ((*t)->font_ == font) {
            if ((*t)->list_)
                glDeleteLists((*t)->list_, 1);
            t = all.erase(t);
        } else {
            ++t;
        }
    }
}

// Learns each glyph by printing it twice in a row in feedback mode, with
// every matrix the identity and a viewport whose transform is x * 1 + 0, so
// that the x fed back is the glyph's own x exactly, and the second glyph's
// left edge (at the glyph's x of 0) lies exactly one step along. A second
// pass with a modelview that swaps x and y feeds the y values back the same
// way (the y fed back is not exact: the window's rows run downwards).
void GlyphTable::learn()
{
    learnt_ = true;
    if (!fontTexture_)
        return;

    GLint matrixMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT);
    glDisable(GL_CULL_FACE);
    glViewport(-1, -1, 2, 2);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    static const GLfloat SWAP_X_AND_Y[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool anyDrawn = false;
    for (int c = FIRST_CHARACTER; c <= LAST_CHARACTER; ++c) {
        // Two copies of the character; '%' doubled for printf's second pass.
        char pair[5] = {static_cast<char>(c), static_cast<char>(c), 0, 0, 0};
        if (c == '%') {
            pair[2] = '%';
            pair[3] = '%';
        }
        glLoadIdentity();
        std::vector<FedBackVertex> along = feedBack(font_, pair);
        glLoadMatrixf(SWAP_X_AND_Y);
        std::vector<FedBackVertex> across = feedBack(font_, pair);
        if (along.size() != 12 || across.size() != 12)
            continue;

        // Feedback gives the glyph's quad (corners 0 1 2 3, as printf's
        // glyph draws them) as the triangles 0 1 3 and 1 2 3.
        static const int CORNER[4] = {0, 1, 4, 2};
        Glyph& glyph = glyphs_[c];
        float left = along[0].x;
        float nextLeft = along[6].x;
        bool same = true;
        for (int k = 0; k < 6; ++k) {
            left = std::min(left, along[k].x);
            nextLeft = std::min(nextLeft, along[k + 6].x);
            // The second copy is the same glyph; a glyph lies in the plane
            // z = 0 (fed back as the middle of the depth range).
            same = same && along[k + 6].s == along[k].s && along[k + 6].t == along[k].t &&
                   across[k + 6].x == across[k].x && along[k].z == 0.5f && along[k + 6].z == 0.5f;
        }
        for (int k = 0; k < 4; ++k) {
            int from = CORNER[k];
            glyph.corners[k] = Vertex{along[from].x, across[from].x, along[from].s, along[from].t};
        }
        // The two triangles share the edge from corner 1 to corner 3.
        for (int k : {1, 2}) {
            int shared = k == 1 ? 3 : 5;
            same = same && along[k].x == along[shared].x && across[k].x == across[shared].x &&
                   along[k].s == along[shared].s && along[k].t == along[shared].t;
        }
        // The step is exact only where the glyph starts at x = 0.
        if (!same || left != 0.0f)
            continue;
        glyph.advance = nextLeft;
        glyph.drawn = true;
        anyDrawn = true;
    }

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(matrixMode);
    glPopAttrib();
    glColor4fv(colour);
    usable_ = anyDrawn;
}

bool GlyphTable::covers(const char* text) const
{
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        if (!glyphs_[*c].drawn)
            return false;
    return true;
}

bool GlyphTable::draw(FONT* font, const char* text, const TextCopy* copies, int count)
{
    if (!font)
        return false;
    if (count <= 0)
        return true;
    GlyphTable* table = find(font);
    if (!table)
        return false;
    if (!table->learnt_)
        table->learn();
    if (!table->usable_ || !table->covers(text))
        return false;

    // Drawing with faces culled, or in feedback or selection mode, and
    // matrices other than the game's kind, are left to printf.
    GLint renderMode = 0;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    GlTransform transform;
    if (renderMode != GL_RENDER || glIsEnabled(GL_CULL_FACE) || !transform.read())
        return false;
    const GLfloat* m = transform.m;

    // Where the GL's transform puts each corner when the glyph is drawn
    // under the moved matrix: x times the matrix's x scale, rounded, plus
    // the moved column, rounded (y the same). The batch is drawn under the
    // identity, which keeps these values.
    static std::vector<Corner> s_corners;
    s_corners.clear();
    for (int i = 0; i < count; ++i) {
        GLfloat column[4] = {m[12], m[13], m[14], m[15]};
        transform.translate(column, copies[i].x, copies[i].y);
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
            const Glyph& glyph = table->glyphs_[*c];
            for (const Vertex& v : glyph.corners) {
                Corner corner;
                transform.place(column, v.x, v.y, corner.position);
                corner.s = v.s;
                corner.t = v.t;
                // A text reaching past the window is left to printf.
                if (!GlTransform::insideWindow(corner.position))
                    return false;
                s_corners.push_back(corner);
            }
            transform.translate(column, glyph.advance, 0.0f);
        }
    }

    // The batch is compiled into a display list and called: the GL
    // rasterizes a quad from a display list a little differently from one
    // drawn directly, and printf's glyphs come from display lists.
    if (!table->list_)
        table->list_ = glGenLists(1);
    if (!table->list_)
        return false;
    size_t perCopy = s_corners.size() / static_cast<size_t>(count);
    glNewList(table->list_, GL_COMPILE);
    glBegin(GL_QUADS);
    for (int i = 0; i < count; ++i) {
        // printf's colour: the text colour's red, green and blue, opaque.
        glColor4ub(getr(copies[i].colour), getg(copies[i].colour), getb(copies[i].colour), 255);
        for (size_t k = perCopy * static_cast<size_t>(i); k < perCopy * static_cast<size_t>(i + 1); ++k) {
            const Corner& corner = s_corners[k];
            glTexCoord2f(corner.s, corner.t);
            glVertex4fv(corner.position);
        }
    }
    glEnd();
    glEndList();

    GLint binding = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
    glBindTexture(GL_TEXTURE_2D, table->fontTexture_);
    glPushMatrix();
    glLoadIdentity();
    glCallList(table->list_);
    glPopMatrix();
    glBindTexture(GL_TEXTURE_2D, binding);
    return true;
}

FONT* makeTextFont(FONT* source, float scale)
{
    FONT* font = allegro_gl_convert_allegro_font_ex(source, AGL_FONT_TYPE_TEXTURED, scale, GL_ALPHA8);
    if (font) {
        // A table still kept for this address belonged to a font freed some
        // other way.
        GlyphTable::forget(font);
        tables().push_back(std::unique_ptr<GlyphTable>(new GlyphTable(font)));
    }
    return font;
}

void destroyTextFont(FONT* font)
{
    if (!font)
        return;
    GlyphTable::forget(font);
    allegro_gl_destroy_font(font);
}
