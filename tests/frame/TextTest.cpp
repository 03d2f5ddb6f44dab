/*
 * Tests FloatingTextList, a doubly linked list of formatted texts that rise by their velocity and
 * are removed when their life runs out, along with the printers printPlain and printOutlined. The
 * list tests check the links from both ends after adds and removals, the 511-character cut and the
 * update arithmetic, using a null font or a pointer that is only compared. The drawing tests build
 * an 8x8 textured font with makeTextFont and print into a cleared back buffer. They then read it
 * back with glReadPixels and measure boxes of bright or dark pixels against character cells and
 * against positions from worldToPixel.
 */
#include "frame/GlyphTable.h"
#include "frame/Text.h"

#include "support/Display.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// After gtest: the X11 headers that AllegroGL pulls in define names gtest uses.
#include <allegro.h>
#include <alleggl.h>

namespace {

const int WHITE = 0xffffff;

// ---- The list and its texts -------------------------------------------------

// The texts of a list in order, walked both ways; the backward walk must
// mirror the forward one and end at the head.
std::vector<std::string> forward(const FloatingTextList& list)
{
    // Follows next from head, so a broken forward link shows up as a shorter or different list.
    std::vector<std::string> texts;
    for (FloatingText* t = list.head; t; t = t->next)
        texts.push_back(t->text);
    return texts;
}

std::vector<std::string> backward(const FloatingTextList& list)
{
    std::vector<std::string> texts;
    // Walks from tail through prev, inserting at the front so the result is in forward order and
    // can be compared with forward directly.
    for (FloatingText* t = list.tail; t; t = t->prev)
        texts.insert(texts.begin(), t->text);
    return texts;
}

// Builds a Vec2 in one expression for the add calls and the comparisons.
Vec2 at(float x, float y)
{
    Vec2 v;
    v.set(x, y);
    return v;
}

TEST(FloatingTextList, AddFormatsAppendsAndReturnsTheCount)
{
    char fontStandIn = 0;  // the list only copies its font pointer
    FONT* someFont = reinterpret_cast<FONT*>(&fontStandIn);
    FloatingTextList list(someFont);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);

    // add returns the new count. The text is formatted from the arguments, keeps the font,
    // position, velocity and colour it was given, and starts with life 10.
    EXPECT_EQ(list.add(at(0.5f, -0.25f), at(0.0f, 0.01f), 0x123456, "+%i", 1500), 1);
    FloatingText* first = list.head;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->text, "+1500");
    EXPECT_EQ(first->font, someFont);
    EXPECT_EQ(first->pos, at(0.5f, -0.25f));
    EXPECT_EQ(first->vel, at(0.0f, 0.01f));
    EXPECT_EQ(first->colour, 0x123456);
    EXPECT_EQ(first->life, 10.0f);
    EXPECT_EQ(first->prev, nullptr);
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ(list.tail, first);

    EXPECT_EQ(list.add(Vec2(), Vec2(), WHITE, "+%i", 100), 2);
    // The "%" inside the argument survives formatting unchanged.
    EXPECT_EQ(list.add(Vec2(), Vec2(), WHITE, "%s", "50%"), 3);
    EXPECT_EQ(forward(list), (std::vector<std::string>{"+1500", "+100", "50%"}));
    EXPECT_EQ(backward(list), forward(list));
    EXPECT_EQ(list.head->prev, nullptr);
    EXPECT_EQ(list.tail->next, nullptr);
    // The list frees the texts still listed when it goes.
}

TEST(FloatingTextList, LongTextIsCutAt511Characters)
{
    FloatingTextList list(nullptr);
    std::string longText(700, 'x');
    // 700 characters plus "!" are formatted, but only the first 511 x's remain, so the "!" is
    // lost.
    list.add(Vec2(), Vec2(), WHITE, "%s!", longText.c_str());
    EXPECT_EQ(std::strlen(list.head->text), 511u);
    EXPECT_EQ(std::string(list.head->text), longText.substr(0, 511));
}

TEST(FloatingTextList, TextRisesAndIsRemovedAtItsFiftyFirstUpdate)
{
    FloatingTextList list(nullptr);
    list.add(at(0.3f, 0.0f), at(0.0f, 0.01f), WHITE, "+%i", 250);
    // Each update subtracts dt from life and adds vel * dt to pos. 10 / 0.2 is 50 steps, and y
    // grows by 0.01 * 0.2 = 0.002 per step, reaching 0.1 after fifty.
    for (int i = 0; i < 50; ++i)
        list.updateAll(0.2f);
    // Fifty float subtractions of 0.2 leave a sliver of life.
    ASSERT_EQ(list.count, 1);
    FloatingText* text = list.head;
    EXPECT_GT(text->life, 0.0f);
    EXPECT_LT(text->life, 0.0001f);
    EXPECT_EQ(text->pos.x, 0.3f);
    EXPECT_NEAR(text->pos.y, 0.1f, 1e-6f);

    // The fifty-first update takes life to zero or below and unlinks the only text, leaving head
    // and tail null.
    list.updateAll(0.2f);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
}

TEST(FloatingTextList, LifeOfExactlyZeroIsRemovedInThatWalk)
{
    FloatingTextList list(nullptr);
    list.add(Vec2(), Vec2(), WHITE, "a");
    list.add(Vec2(), Vec2(), WHITE, "b");
    list.head->life = 0.4f;        // 0.4 - 0.2 - 0.2 is exactly 0
    list.tail->life = 0.4000001f;  // just above
    // After the first walk both texts are near 0.2 and stay. The second walk takes "a" to exactly
    // 0, and that removes it, while "b" stays just above.
    list.updateAll(0.2f);
    EXPECT_EQ(list.count, 2);
    list.updateAll(0.2f);
    EXPECT_EQ(forward(list), (std::vector<std::string>{"b"}));
    EXPECT_EQ(list.count, 1);
}

TEST(FloatingTextList, RemovalKeepsTheOthersLinkedInOrder)
{
    struct Case {
        const char* name;
        int texts;
        std::vector<int> dying;
        std::vector<std::string> left;
    };
    // Each case names the indices whose life is set to 0.1, less than one update of 0.2, and the
    // texts expected to remain in order.
    const Case cases[] = {
        {"only", 1, {0}, {}},
        {"first", 3, {0}, {"1", "2"}},
        {"middle", 3, {1}, {"0", "2"}},
        {"last", 3, {2}, {"0", "1"}},
        {"first and last", 4, {0, 3}, {"1", "2"}},
        {"two in a row", 4, {1, 2}, {"0", "3"}},
        {"all", 3, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FloatingTextList list(nullptr);
        for (int i = 0; i < c.texts; ++i)
            list.add(Vec2(), Vec2(), WHITE, "%i", i);
        int index = 0;
        // index is the text's position counted from head.
        for (FloatingText* t = list.head; t; t = t->next, ++index) {
            if (std::count(c.dying.begin(), c.dying.end(), index))
                t->life = 0.1f;
        }
        list.updateAll(0.2f);
        EXPECT_EQ(list.count, static_cast<int>(c.left.size()));
        EXPECT_EQ(forward(list), c.left);
        EXPECT_EQ(backward(list), c.left);
        if (list.head) {
            EXPECT_EQ(list.head->prev, nullptr);
        }
        if (list.tail) {
            EXPECT_EQ(list.tail->next, nullptr);
        }
        EXPECT_EQ(list.head == nullptr, c.left.empty());
        EXPECT_EQ(list.tail == nullptr, c.left.empty());
        // Adding after a removal links to the right tail.
        EXPECT_EQ(list.add(Vec2(), Vec2(), WHITE, "new"), static_cast<int>(c.left.size()) + 1);
        std::vector<std::string> withNew = c.left;
        withNew.push_back("new");
        EXPECT_EQ(forward(list), withNew);
        EXPECT_EQ(backward(list), withNew);
    }
}

// ---- Drawing ------------------------------------------------------------------

const int W = 640;
const int H = 480;

// Allegro's own 8x8 font as a textured font: at this scale each character
// cell is 0.1 world units square (about 26 x 24 pixels in the test window,
// which spans 2.5 world units across).
const float FONT_SCALE = 80.0f;
// 8 / 80 = 0.1 world units per cell; CELL_PX truncates 0.1 * 640 / 2.5 = 25.6 to 25.
const float CELL = 8.0f / FONT_SCALE;
const int CELL_PX = static_cast<int>(CELL * W / 2.5f);

struct Picture {
    std::vector<unsigned char> rgb;
    Rgb at(int x, int y) const
    {
        // glReadPixels stores the bottom row first while Picture uses row 0 at the top, so y is
        // flipped. Each pixel is 3 bytes with no row padding, because of the pack alignment of 1
        // set in grab.
        const unsigned char* p = &rgb[((H - 1 - y) * W + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
};

Picture grab()
{
    Picture picture;
    picture.rgb.resize(W * H * 3);
    // Waits for all pending drawing to finish before the back buffer is read.
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, picture.rgb.data());
    return picture;
}

struct Box {
    // The box starts inverted so the first hit sets every edge, and right stays -1 only when
    // nothing matched; width counts both end columns.
    int left = W, top = H, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
};

template <typename Test>
Box boxOf(const Picture& picture, Test test)
{
    Box box;
    // Scans every pixel, so the box bounds all matching pixels even when they are not connected.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (test(picture.at(x, y))) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

bool bright(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// Every printer turns on texturing and alpha blending for itself (AllegroGL
// restores its own changes, so this is what the following drawing sees).
void expectTextGlState()
{
    GLint src = 0;
    GLint dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

class TextDrawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        textFont = makeTextFont(font, FONT_SCALE);
        ASSERT_NE(textFont, nullptr);
        // The printers set up texturing and blending themselves.
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
    }
    void TearDown() override
    {
        if (textFont)
            destroyTextFont(textFont);
        // Restores texturing and blending for whatever draws next.
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
    }

    FONT* textFont = nullptr;
};

TEST_F(TextDrawing, PercentSignInTheFormattedTextIsShown)
{
    // "%%" formats to itself through "%s"; printed as a format once more it
    // would shrink to a single "%".
    clearBackBuffer(0, 0, 0);
    // Two signs must come out wider than one and a half cells and no wider than two cells plus 2
    // pixels, so a single "%" fails.
    printPlain(textFont, -1.0f, 0.5f, makecol(255, 255, 255), "%s", "%%");
    Box two = boxOf(grab(), bright);
    ASSERT_FALSE(two.empty());
    EXPECT_GT(two.width(), CELL_PX * 3 / 2);
    EXPECT_LE(two.width(), CELL_PX * 2 + 2);

    clearBackBuffer(0, 0, 0);
    // This formats to "5%%%", four characters, so the box must be between 3.5 and 4 cells wide.
    printOutlined(textFont, -1.0f, 0.5f, makecol(255, 255, 255), "%i%%%s", 5, "%%");  // 5%%%
    Box four = boxOf(grab(), bright);
    EXPECT_GT(four.width(), CELL_PX * 7 / 2);
    EXPECT_LE(four.width(), CELL_PX * 4 + 2);

    FloatingTextList list(textFont);
    // The list stores "1%%" without formatting it again, and drawing must show all three
    // characters.
    list.add(at(-1.0f, 0.5f), Vec2(), makecol(255, 255, 255), "%s", "1%%");
    EXPECT_STREQ(list.head->text, "1%%");
    clearBackBuffer(0, 0, 0);
    list.drawAll();
    Box floating = boxOf(grab(), bright);
    EXPECT_GT(floating.width(), CELL_PX * 5 / 2);
    EXPECT_LE(floating.width(), CELL_PX * 3 + 2);
}

TEST_F(TextDrawing, LongestTextOfPercentSignsIsShownWhole)
{
    // 511 signs, each 0.004 world units wide (about one pixel) in this font:
    // the row must reach about 2.04 world units from its start.
    FONT* tiny = makeTextFont(font, 2000.0f);
    ASSERT_NE(tiny, nullptr);
    // 600 signs are given, but the expected width, 511 * 0.004 * 640 / 2.5 or about 523 pixels,
    // covers only 511 of them.
    std::string percents(600, '%');
    clearBackBuffer(0, 0, 0);
    printPlain(tiny, -1.2f, 0.5f, makecol(255, 255, 255), "%s", percents.c_str());
    // The threshold is low so that any lit pixel of the row counts against the black background.
    Box row = boxOf(grab(), [](Rgb c) { return c.r > 16; });
    destroyTextFont(tiny);
    ASSERT_FALSE(row.empty());
    EXPECT_NEAR(row.width(), 511 * 0.004f * W / 2.5f, 4);
}

TEST_F(TextDrawing, PrintedTextHangsFromItsPositionInItsColour)
{
    clearBackBuffer(0, 0, 0);
    printPlain(textFont, -0.5f, 0.25f, makecol(255, 0, 0), "HI");
    expectTextGlState();
    Picture picture = grab();
    Box red = boxOf(picture, [](Rgb c) { return c.r > 200 && c.g < 40 && c.b < 40; });
    ASSERT_FALSE(red.empty());
    // Nothing but red and the black background.
    EXPECT_TRUE(boxOf(picture, [](Rgb c) { return c.g > 40 || c.b > 40; }).empty());
    int px, py;
    worldToPixel(-0.5f, 0.25f, &px, &py);
    // The box's top-left sits at the print position within 3 pixels. The glyphs reach down more
    // than half a cell but less than a cell plus 2 pixels, so the text hangs below its y.
    EXPECT_NEAR(red.left, px, 3);
    EXPECT_NEAR(red.top, py, 3);
    EXPECT_GT(red.bottom, py + CELL_PX / 2);
    EXPECT_LT(red.bottom, py + CELL_PX + 2);
}

TEST_F(TextDrawing, OutlinedTextHasABlackRimAndPlainTextNone)
{
    auto dark = [](Rgb c) { return c.r < 64 && c.g < 64 && c.b < 64; };

    clearBackBuffer(128, 128, 128);
    printPlain(textFont, -0.5f, 0.25f, makecol(255, 255, 255), "%s", "Oi");
    Picture plain = grab();
    Box plainText = boxOf(plain, bright);
    ASSERT_FALSE(plainText.empty());
    EXPECT_TRUE(boxOf(plain, dark).empty());
    // Blending is on: between the glyphs the background shows.
    EXPECT_EQ(plain.at(plainText.left + CELL_PX - 1, plainText.top).r, 128);

    clearBackBuffer(128, 128, 128);
    printOutlined(textFont, -0.5f, 0.25f, makecol(255, 255, 255), "%s", "Oi");
    expectTextGlState();
    Picture outlined = grab();
    Box text = boxOf(outlined, bright);
    Box rim = boxOf(outlined, dark);
    ASSERT_FALSE(rim.empty());
    // The text stays on top, and the black copies reach past it on every side.
    EXPECT_NEAR(text.left, plainText.left, 1);
    EXPECT_NEAR(text.right, plainText.right, 1);
    EXPECT_LT(rim.left, text.left);
    EXPECT_GT(rim.right, text.right);
    EXPECT_LT(rim.top, text.top);
    EXPECT_GT(rim.bottom, text.bottom);
    // The rim reaches no more than 3 pixels beyond the text on the left and below.
    EXPECT_LE(text.left - rim.left, 3);
    EXPECT_LE(rim.bottom - text.bottom, 3);
}

TEST_F(TextDrawing, DrawAllShowsEveryTextWhereItHasRisenTo)
{
    FloatingTextList list(textFont);
    list.add(at(-1.0f, 0.5f), at(0.0f, 1.0f), makecol(255, 255, 255), "+%i", 5);
    list.add(at(0.5f, -0.5f), at(0.0f, 1.0f), makecol(255, 255, 255), "+%i", 7);
    // One update of 0.2 moves each text up by vel.y * 0.2 = 0.2 world units.
    list.updateAll(0.2f);

    clearBackBuffer(128, 128, 128);
    list.drawAll();
    expectTextGlState();
    Picture picture = grab();
    for (FloatingText* t = list.head; t; t = t->next) {
        SCOPED_TRACE(t->text);
        int px, py;
        worldToPixel(t->pos.x, t->pos.y, &px, &py);
        // Searches one cell high and two cells wide from the risen position; if near.left is still
        // W, no bright pixel was found there.
        Box near;
        for (int y = py; y < py + CELL_PX; ++y)
            for (int x = px; x < px + 2 * CELL_PX; ++x)
                if (bright(picture.at(x, y))) {
                    near.left = std::min(near.left, x);
                    near.top = std::min(near.top, y);
                }
        ASSERT_FALSE(near.left == W);
        // '+' starts a little inside its cell; the rise of 0.2 is 48 pixels.
        EXPECT_NEAR(near.left, px, CELL_PX / 4);
        EXPECT_NEAR(near.top, py, CELL_PX / 4);
    }
}

}  // namespace
