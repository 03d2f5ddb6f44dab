// Texts drawn from a font's glyph table, all glyphs of all copies in one
// batch, are the texts AllegroGL's printf draws glyph by glyph, pixel for
// pixel: for the game's two fonts, every character, outlined and plain, at
// positions over and past the window's edges, under the game's matrix and
// under other matrices that only scale and move. Under a matrix that turns,
// and for characters the table does not hold, printf draws.
#include "frame/GlTransform.h"
#include "frame/GlyphTable.h"
#include "frame/Text.h"
#include "game/Startup.h"

#include "support/Display.h"
#include "support/FrameCapture.h"

#include <gtest/gtest.h>

#include <allegro.h>
#include <alleggl.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

FONT* s_fonts[2] = {nullptr, nullptr}; // the HUD font and the menu font

class GlyphTables : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startTestDisplay();
        loadGameFonts();
        s_fonts[0] = g_hudFont;
        s_fonts[1] = g_menuFont;
    }
    static void TearDownTestSuite()
    {
        unloadGameFonts();
        s_fonts[0] = nullptr;
        s_fonts[1] = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_fonts[0], nullptr) << "the run folder holds the generated data";
        ASSERT_NE(s_fonts[1], nullptr);
    }
    void TearDown() override
    {
        GlTransform::setBatching(true);
        setWorldGlState();
    }
};

struct Placed {
    int font;
    bool outlined;
    float x, y;
    int colour;
    std::string text;
};

// Texts of every printable character ('%' included), in the game's colours
// and others, mostly within the window, some reaching past its edges.
// A matrix that scales each axis, then moves it.
struct Matrix {
    const char* name;
    float sx, sy, tx, ty;
};
const Matrix GAME_MATRIX = {"game", 0.8f, 1.0f, 0.0f, 0.0f};

std::vector<Placed> randomTexts(unsigned seed, int count, const Matrix& m = GAME_MATRIX)
{
    std::mt19937 rng(seed);
    // Window x -1.08..0.96 and y -1.02..1.05, in the matrix's world units.
    float x0 = (-1.08f - m.tx) / m.sx, x1 = (0.96f - m.tx) / m.sx;
    float y0 = (-1.02f - m.ty) / m.sy, y1 = (1.05f - m.ty) / m.sy;
    std::uniform_real_distribution<float> x(std::min(x0, x1), std::max(x0, x1)), y(std::min(y0, y1), std::max(y0, y1));
    std::uniform_int_distribution<int> length(1, 24), character(32, 126), pick(0, 5);
    const int colours[6] = {makecol(255, 255, 255), makecol(0, 0, 0),     makecol(255, 255, 0),
                            makecol(255, 0, 0),     makecol(30, 200, 90), makecol(128, 64, 250)};
    std::vector<Placed> texts;
    for (int i = 0; i < count; ++i) {
        Placed p{pick(rng) % 2, pick(rng) < 4, x(rng), y(rng), colours[pick(rng)], ""};
        for (int n = length(rng); n > 0; --n)
            p.text += static_cast<char>(character(rng));
        texts.push_back(p);
    }
    return texts;
}

std::vector<unsigned char> drawTexts(const std::vector<Placed>& texts, bool batching)
{
    GlTransform::setBatching(batching);
    clearBackBuffer(60, 60, 60);
    for (const Placed& p : texts) {
        if (p.outlined)
            printOutlined(s_fonts[p.font], p.x, p.y, p.colour, "%s", p.text.c_str());
        else
            printPlain(s_fonts[p.font], p.x, p.y, p.colour, "%s", p.text.c_str());
    }
    return readWholeFrame();
}

TEST_F(GlyphTables, BatchedTextsArePrintfsTextsPixelForPixel)
{
    // The game's matrix, then others that scale (mirroring included) and
    // move each axis on its own.
    const Matrix matrices[] = {
        GAME_MATRIX,
        {"zoomed and moved", 1.37f, 0.61f, 0.113f, -0.0571f},
        {"mirrored", -0.9f, -1.3f, -0.31f, 0.27f},
    };
    for (const Matrix& m : matrices) {
        SCOPED_TRACE(m.name);
        glLoadIdentity();
        glTranslatef(m.tx, m.ty, 0.0f);
        glScalef(m.sx, m.sy, 1.0f);
        for (unsigned seed = 1; seed <= 30; ++seed) {
            std::vector<Placed> texts = randomTexts(seed, 150, m);
            std::vector<unsigned char> printed = drawTexts(texts, false);
            std::vector<unsigned char> batched = drawTexts(texts, true);
            ASSERT_EQ(printed.size(), batched.size());
            EXPECT_EQ(differentPixels(printed, batched), 0) << "seed " << seed;

            // Most of these texts are batched (those reaching past the
            // window are not), so the two ways really are compared.
            int inBatches = 0;
            for (const Placed& p : texts) {
                const TextCopy copy = {p.x, p.y, p.colour};
                inBatches += GlyphTable::draw(s_fonts[p.font], p.text.c_str(), &copy, 1) ? 1 : 0;
            }
            EXPECT_GT(inBatches, static_cast<int>(texts.size()) / 2) << "seed " << seed;
        }
    }
}

// The batch is really drawn where the table can draw (so the comparison
// above compares two ways), and declined where it cannot.
TEST_F(GlyphTables, TheBatchIsDrawnOnlyWhereItGivesPrintfsPixels)
{
    const TextCopy copy = {0.1f, 0.2f, makecol(255, 255, 255)};
    EXPECT_TRUE(GlyphTable::draw(s_fonts[0], "Score : 100%", &copy, 1));
    EXPECT_TRUE(GlyphTable::draw(s_fonts[1], "start game", &copy, 1));
    EXPECT_TRUE(GlyphTable::draw(s_fonts[1], "", &copy, 1));
    EXPECT_TRUE(GlyphTable::draw(s_fonts[1], "no copies", &copy, 0));

    EXPECT_FALSE(GlyphTable::draw(s_fonts[0], "caf\xe9", &copy, 1)) << "a character past the table";
    EXPECT_FALSE(GlyphTable::draw(s_fonts[0], "tab\there", &copy, 1)) << "a control character";
    EXPECT_FALSE(GlyphTable::draw(nullptr, "x", &copy, 1));

    DATAFILE* data = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
    ASSERT_NE(data, nullptr);
    FONT* unknown = allegro_gl_convert_allegro_font_ex(static_cast<FONT*>(data[0].dat), AGL_FONT_TYPE_TEXTURED,
                                                       600.0f, GL_ALPHA8);
    ASSERT_NE(unknown, nullptr);
    EXPECT_FALSE(GlyphTable::draw(unknown, "x", &copy, 1)) << "a font not made by makeTextFont";
    allegro_gl_destroy_font(unknown);
    unload_datafile(data);

    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(GlyphTable::draw(s_fonts[0], "x", &copy, 1)) << "a turning matrix";
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glScalef(0.5f, 0.5f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_FALSE(GlyphTable::draw(s_fonts[0], "x", &copy, 1)) << "a projection";
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);

    GlTransform::setBatching(false);
    EXPECT_FALSE(GlyphTable::draw(s_fonts[0], "x", &copy, 1)) << "batching off";
}

// A text font freed some other way than destroyTextFont leaves its table
// behind; a later font at its address must not be drawn with it. Swapping
// two fonts' contents puts another font at the text font's address, as the
// allocator may after a free.
TEST_F(GlyphTables, ALaterFontAtAFreedTextFontsAddressIsNotDrawnWithItsTable)
{
    DATAFILE* data = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
    ASSERT_NE(data, nullptr);
    FONT* text = makeTextFont(static_cast<FONT*>(data[0].dat), 600.0f);
    FONT* later = allegro_gl_convert_allegro_font_ex(static_cast<FONT*>(data[1].dat), AGL_FONT_TYPE_TEXTURED, 600.0f,
                                                     GL_ALPHA8);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(later, nullptr);
    const TextCopy copy = {0.1f, 0.2f, makecol(255, 255, 255)};
    EXPECT_TRUE(GlyphTable::draw(text, "Score", &copy, 1));

    std::swap(*text, *later);
    EXPECT_FALSE(GlyphTable::draw(text, "Score", &copy, 1)) << "drawn with the table of the font that stood there";
    std::swap(*text, *later);

    destroyTextFont(text);
    allegro_gl_destroy_font(later);
    unload_datafile(data);
}

// Where the table declines, the texts still come out as printf draws them.
TEST_F(GlyphTables, DeclinedTextsAreStillDrawn)
{
    glLoadIdentity();
    glRotatef(8.0f, 0.0f, 0.0f, 1.0f);
    glScalef(0.8f, 1.0f, 1.0f);
    std::vector<Placed> texts = randomTexts(99, 40);
    texts.push_back(Placed{0, true, -0.6f, 0.0f, makecol(255, 255, 0), "caf\xe9 \xff"});
    std::vector<unsigned char> printed = drawTexts(texts, false);
    std::vector<unsigned char> declined = drawTexts(texts, true);
    EXPECT_EQ(differentPixels(printed, declined), 0);
    clearBackBuffer(60, 60, 60);
    EXPECT_NE(differentPixels(readWholeFrame(), printed), 0) << "the texts show";
}

// Drawing a batch leaves the GL as printf leaves it: the texture bound
// before, the modelview matrix, and the text's colour as the current one.
TEST_F(GlyphTables, TheBatchLeavesTheStatePrintfLeaves)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GLfloat before[16], after[16], colour[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    printOutlined(s_fonts[0], 0.0f, 0.0f, makecol(255, 0, 255), "Lives : %i", 3);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[3], 1.0f);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
}

} // namespace
