// Draws every used sprite cell at its size in the game and with its blending
// over the floor, the HUD texts, and the title with the menu on it, and
// writes them as pictures next to the run folder (contact-sheet.png,
// title-menu.png) for anyone to look at the whole set at once.
//
// Every sprite with a facing is drawn heading right (+x), the way the game
// draws it for that heading: on the sheet they must all point right.
#include "frame/GlyphTable.h"
#include "DataFiles.h"

#include <gtest/gtest.h>

#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <alleggl.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>

namespace {

// The frame size every read-back assumes: grabFrame reads exactly W x H pixels and both pixel
// checks index rows of that width.
const int W = 640;
const int H = 480;

// Reads the back buffer after glFinish so every queued draw has landed; with a pack alignment of 1
// each row takes exactly W * 3 bytes, and OpenGL returns the bottom row first.
std::vector<unsigned char> grabFrame()
{
    std::vector<unsigned char> rgb(W * H * 3);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Pixels that differ between two frames in a box around a world point.
int changedAround(const std::vector<unsigned char>& before, const std::vector<unsigned char>& after, float wx,
                  float wy, int radius)
{
    int px, py;
    worldToPixel(wx, wy, &px, &py);
    int changed = 0;
    for (int y = py - radius; y <= py + radius; ++y) {
        for (int x = px - radius; x <= px + radius; ++x) {
            if (x < 0 || y < 0 || x >= W || y >= H)
                continue;
            // The row is flipped with H - 1 - y because the read-back holds the bottom row first
            // while y here counts from the top.
            size_t i = (static_cast<size_t>(H - 1 - y) * W + x) * 3;
            int d = std::abs(before[i] - after[i]) + std::abs(before[i + 1] - after[i + 1]) +
                    std::abs(before[i + 2] - after[i + 2]);
            // A pixel counts when its three channel differences sum past 12; with radius 4 the box
            // holds 9 x 9 = 81 pixels.
            changed += d > 12;
        }
    }
    return changed;
}

class ContactSheetTest : public testing::Test {
protected:
    void SetUp() override { startTestDisplay(); }

    // Loads each named sheet once and keeps it in sheets_, so asking again returns the same
    // object; EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in
    // functions returning void.
    SpriteSheet& sheet(const std::string& name)
    {
        std::unique_ptr<SpriteSheet>& slot = sheets_[name];
        if (!slot) {
            slot = std::make_unique<SpriteSheet>();
            EXPECT_EQ(slot->loadCells32(runPath("Art/" + name).c_str()), 1) << name;
        }
        return *slot;
    }

private:
    std::map<std::string, std::unique_ptr<SpriteSheet>> sheets_;
};

// One cell on the sheet: its label for failure messages, the world point it is drawn at, and the
// draw call, run later so that all items land in one frame.
struct Item {
    const char* what;
    float x, y;
    std::function<void(float x, float y)> draw;
};

}  // namespace

TEST_F(ContactSheetTest, EveryUsedCellDrawnAsTheGameDrawsIt)
{
    // Declared first so it spans every load and draw of the test; the last check expects it to
    // hold no lines.
    MessageLog log;
    SpriteSheet floor;
    // The floor is loaded with loadCells64 into a local sheet, and a failed load here stops the
    // test, unlike a failed load through sheet().
    ASSERT_EQ(floor.loadCells64(runPath("Art/Set1.bmp").c_str()), 1);
    SpriteSheet& player = sheet("Player Mk3.bmp");
    SpriteSheet& shots = sheet("pBullets.bmp");
    SpriteSheet& particles = sheet("Particles.bmp");
    SpriteSheet& enemyShots = sheet("eBullets.bmp");
    SpriteSheet& copter = sheet("MiniCopter.bmp");
    SpriteSheet& grunt = sheet("Grunt.bmp");
    SpriteSheet& brain = sheet("Brain.bmp");
    SpriteSheet& zombie = sheet("Zombie.bmp");
    SpriteSheet& mine = sheet("Mine.bmp");
    SpriteSheet& dropper = sheet("MineDropper.bmp");
    SpriteSheet& pinky = sheet("Pinky.bmp");
    SpriteSheet& tank = sheet("Tank.bmp");
    SpriteSheet& turret = sheet("Turret.bmp");
    SpriteSheet& pickups = sheet("Pickups.bmp");

    // The floor as the game lays it: 0.2 x 0.15 tiles over the whole field.
    clearBackBuffer(0, 0, 0);
    // 13 columns and 14 rows: the last centres come to -1.2 + 12 * 0.2 = 1.2 across and -0.975 +
    // 13 * 0.15 = 0.975 up.
    for (int row = 0; row < 14; ++row)
        for (int column = 0; column < 13; ++column)
            floor.drawSprite(-1.2f + column * 0.2f, -0.975f + row * 0.15f, 0, 1, 0.2f, 0.15f, 0.0f, 0, 1, 1, 1, 1, 0);
    // The floor alone, kept so that every item and the HUD text can later be checked for a change
    // against it.
    std::vector<unsigned char> floorOnly = grabFrame();

    const float heading = 0.0f;  // everything faces right
    // normal passes 0 as the last argument and glow passes 1; glow also fixes the orientation
    // argument at 1 and lets the colour be set.
    auto normal = [](SpriteSheet& s, float x, float y, int cell, int orientation, float w, float h, float angle,
                     float alpha = 1.0f) {
        s.drawSprite(x, y, cell, orientation, w, h, angle, 0, 1, 1, 1, alpha, 0);
    };
    auto glow = [](SpriteSheet& s, float x, float y, int cell, float w, float h, float angle, float r, float g,
                   float b, float a) { s.drawSprite(x, y, cell, 1, w, h, angle, 0, r, g, b, a, 1); };
    // Draws the shade cell first at 0.2 alpha, shifted by offset on both axes, so that the body
    // drawn second lies over it.
    auto shadowed = [&](SpriteSheet& s, float x, float y, int body, int shade, int orientation, float size,
                        float angle, float offset) {
        normal(s, x + offset, y + offset, shade, orientation, size, size, angle, 0.2f);
        normal(s, x, y, body, orientation, size, size, angle);
    };

    std::vector<Item> items;
    const float top = 0.72f;
    const float step = 0.19f;
    // Grid cells 0.19 wu apart across and 0.21 down: column 11, row 3 lands at (-1.1 + 11 * 0.19,
    // 0.72 - 3 * 0.21) = (0.99, 0.09).
    auto at = [&](int column, int row) { return std::make_pair(-1.1f + column * step, top - row * 0.21f); };
    auto add = [&](const char* what, int column, int row, std::function<void(float, float)> draw) {
        auto p = at(column, row);
        items.push_back({what, p.first, p.second, draw});
    };

    // Row 0: the player's craft.
    add("ship", 0, 0, [&](float x, float y) { shadowed(player, x, y, 0, 2, 1, 0.07f, heading - 90, 0.01f); });
    // Cell 2 at 0.2 alpha as the shade, then cell 3 drawn 1/12 wu to the +x side at 0.08 x 0.1,
    // then cell 4 on top.
    add("ship firing", 1, 0, [&](float x, float y) {
        normal(player, x + 0.01f, y + 0.01f, 2, 1, 0.07f, 0.07f, heading - 90, 0.2f);
        normal(player, x + 1.0f / 12.0f, y, 3, 1, 0.08f, 0.1f, heading - 90);
        normal(player, x, y, 4, 1, 0.07f, 0.07f, heading - 90);
    });
    add("crosshair", 2, 0, [&](float x, float y) { normal(player, x, y, 1, 1, 0.1f, 0.1f, 30.0f); });
    add("shot drone", 3, 0, [&](float x, float y) {
        normal(player, x + 0.03f, y + 0.03f, 6, 1, 0.07f, 0.07f, heading - 90, 0.2f);
        // Cell 7 glows twice over the same spot, first white and then blue, both at alpha 2.0.
        glow(player, x, y, 7, 0.2f, 0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 2.0f);
        glow(player, x, y, 7, 0.2f, 0.2f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f);
        normal(player, x, y, 5, 1, 0.07f, 0.07f, heading - 90);
    });
    add("missile drone", 4, 0, [&](float x, float y) {
        normal(player, x + 0.03f, y + 0.03f, 6, 1, 0.07f, 0.07f, heading - 90, 0.2f);
        glow(player, x, y, 7, 0.15f, 0.15f, 0.0f, 1.0f, 0.5f, 0.5f, 1.5f);
        normal(player, x, y, 5, 1, 0.07f, 0.07f, heading - 90);
    });
    add("menu cursor", 5, 0, [&](float x, float y) {
        normal(player, x + 0.01f, y - 0.01f, 6, 1, 0.1f, 0.1f, 45.0f, 0.2f);
        normal(player, x, y, 5, 1, 0.1f, 0.1f, 45.0f);
    });
    add("ship bolt", 6, 0, [&](float x, float y) {
        // Three layers, each drawn twice as the game does.
        const float w = 0.1f, speed = 0.05f;
        // The layers trail behind the bolt in -x: with w = 0.1 and speed 0.05 they are 0.2, 0.1
        // and 0.07 wide at x - 0.025, x - 0.0125 and x, with alpha 0.1, 0.5 and 1.0.
        for (int twice = 0; twice < 2; ++twice) {
            glow(shots, x - 0.5f * speed, y, 0, 2 * w, 2 * w, heading, 0.5f, 0.5f, 1.0f, 0.1f);
            glow(shots, x - 0.25f * speed, y, 0, w, w, heading, 0.5f, 0.5f, 1.0f, 0.5f);
            glow(shots, x, y, 0, 0.7f * w, 0.7f * w, heading, 0.5f, 0.5f, 1.0f, 1.0f);
        }
    });
    add("drone bolt", 7, 0, [&](float x, float y) {
        const float w = 0.05f, speed = 0.05f;
        for (int twice = 0; twice < 2; ++twice) {
            glow(shots, x - 0.5f * speed, y, 0, 2 * w, 2 * w, heading, 0.5f, 0.5f, 1.0f, 0.1f);
            glow(shots, x - 0.25f * speed, y, 0, w, w, heading, 0.5f, 0.5f, 1.0f, 0.5f);
            glow(shots, x, y, 0, 0.7f * w, 0.7f * w, heading, 0.5f, 0.5f, 1.0f, 1.0f);
        }
    });
    add("missile", 8, 0, [&](float x, float y) {
        glow(particles, x - 0.06f, y, 0, 0.15f, 0.15f, 0.0f, 0.8f, 0.8f, 0.8f, 0.7f);
        normal(shots, x, y, 1, 1, 0.07f, 0.07f, heading);
    });
    add("smoke", 9, 0, [&](float x, float y) { glow(particles, x, y, 0, 0.4f, 0.4f, 0, 0.2f, 0.2f, 0.2f, 0.55f); });
    add("spark", 10, 0, [&](float x, float y) { glow(particles, x, y, 0, 0.25f, 0.25f, 0, 0.9f, 0.9f, 0.8f, 0.55f); });
    add("zombie splat", 11, 0, [&](float x, float y) { glow(particles, x, y, 0, 0.3f, 0.1f, 30, 1, 1, 1, 1); });

    // Row 1: bullets and the small walkers.
    add("shrapnel", 0, 1, [&](float x, float y) { normal(enemyShots, x, y, 0, 1, 0.03f, 0.04f, 30.0f); });
    add("enemy bullet", 1, 1, [&](float x, float y) {
        const float speed = 0.04f;
        // The bullet cell is drawn at heading + 180 = 180 degrees for a bullet heading right.
        float back = heading + 180.0f;
        for (int twice = 0; twice < 2; ++twice) {
            glow(enemyShots, x - 0.5f * speed, y, 1, 0.11f, 0.17f, back, 1.0f, 0.5f, 0.1f, 0.1f);
            glow(enemyShots, x - 0.25f * speed, y, 1, 0.07f, 0.13f, back, 1.0f, 0.5f, 0.1f, 0.2f);
            glow(enemyShots, x, y, 1, 0.02f, 0.08f, back, 1.0f, 0.5f, 0.1f, 1.0f);
        }
    });
    add("homing orb", 2, 1, [&](float x, float y) {
        glow(particles, x - 0.03f, y, 0, 0.1f, 0.1f, 0, 1.0f, 0.8f, 0.5f, 0.6f);
        normal(enemyShots, x, y, 2, 1, 0.04f, 0.04f, 40.0f);
    });
    for (int frame = 0; frame < 3; ++frame)
        add("grunt", 3 + frame, 1, [&, frame](float x, float y) {
            shadowed(grunt, x, y, frame, 3 + frame, 0, 0.07f, heading - 90, 0.01f);
        });
    for (int frame = 0; frame < 3; ++frame)
        add("brain", 6 + frame, 1, [&, frame](float x, float y) {
            shadowed(brain, x, y, frame, 3 + frame, 0, 0.09f, heading, 0.01f);
        });
    add("zombie", 9, 1, [&](float x, float y) {
        // The second cell is drawn at the same point rather than offset, at 0.11 against the
        // body's 0.1, and under it.
        normal(zombie, x, y, 1, 0, 0.11f, 0.11f, heading, 0.2f);
        normal(zombie, x, y, 0, 0, 0.1f, 0.1f, heading);
    });
    add("mine", 10, 1, [&](float x, float y) {
        // The mine's shade stays at angle 0 while its body is turned 90 degrees.
        normal(mine, x + 0.002f, y + 0.002f, 1, 0, 0.05f, 0.05f, 0.0f, 0.2f);
        normal(mine, x, y, 0, 0, 0.05f, 0.05f, 90.0f);
    });
    add("hit flash", 11, 1, [&](float x, float y) {
        // Unlike every other item this calls drawSprite directly, passing 1 as the eighth argument
        // where the helpers pass 0.
        grunt.drawSprite(x, y, 1, 0, 0.07f, 0.07f, heading - 90, 1, 1, 1, 1, 1, 0);
    });

    // Row 2: the bigger enemies.
    add("mine dropper", 0, 2, [&](float x, float y) {
        glow(particles, x - 0.06f, y, 0, 0.2f, 0.2f, 0, 0.9f, 0.9f, 1.0f, 0.7f);
        shadowed(dropper, x, y, 0, 1, 0, 0.1f, heading, 0.03f);
    });
    add("pinky", 1, 2, [&](float x, float y) {
        glow(particles, x - 0.05f, y, 0, 0.1f, 0.1f, 0, 0.9f, 1.0f, 0.9f, 0.7f);
        shadowed(pinky, x, y, 0, 1, 0, 0.09f, heading, 0.03f);
    });
    // Cells 0 and 2 follow the heading while cells 1 and 3 are drawn at heading + 180; each pair
    // draws its 0.2 alpha cell first, offset by 0.01.
    add("tank", 2, 2, [&](float x, float y) {
        normal(tank, x + 0.01f, y + 0.01f, 2, 0, 0.1f, 0.1f, heading, 0.2f);
        normal(tank, x, y, 0, 0, 0.1f, 0.1f, heading);
        normal(tank, x + 0.01f, y + 0.01f, 3, 0, 0.1f, 0.1f, heading + 180, 0.2f);
        normal(tank, x, y, 1, 0, 0.1f, 0.1f, heading + 180);
    });
    add("tank aiming up", 3, 2, [&](float x, float y) {
        normal(tank, x + 0.01f, y + 0.01f, 2, 0, 0.1f, 0.1f, heading, 0.2f);
        normal(tank, x, y, 0, 0, 0.1f, 0.1f, heading);
        // Cells 1 and 3 are turned to 90 + 180 = 270 degrees, while cells 0 and 2 stay at the
        // heading.
        normal(tank, x + 0.01f, y + 0.01f, 3, 0, 0.1f, 0.1f, 90 + 180, 0.2f);
        normal(tank, x, y, 1, 0, 0.1f, 0.1f, 90 + 180);
    });
    add("tank wreck", 4, 2, [&](float x, float y) {
        normal(tank, x + 0.01f, y + 0.01f, 2, 0, 0.1f, 0.1f, 30.0f, 0.2f);
        normal(tank, x, y, 0, 0, 0.1f, 0.1f, 30.0f);
        glow(particles, x, y + 0.03f, 0, 0.3f, 0.3f, 0, 0.5f, 0.5f, 0.5f, 0.5f);
        glow(particles, x, y, 0, 0.1f, 0.1f, 0, 0.9f, 0.9f, 0.5f, 0.5f);
    });
    add("turret", 5, 2, [&](float x, float y) {
        normal(turret, x + 0.01f, y + 0.01f, 2, 0, 0.1f, 0.1f, 0.0f, 0.2f);
        normal(turret, x, y, 0, 0, 0.1f, 0.1f, 0.0f);
        normal(turret, x + 0.01f, y + 0.01f, 3, 0, 0.1f, 0.1f, 0.0f, 0.2f);
        normal(turret, x, y, 1, 0, 0.1f, 0.1f, heading);
    });
    // Item i draws copter cell copterCells[i] + 1, so the five items show cells 9, 13, 17, 1 and
    // 5, each over cell 20 shifted 0.005 down.
    const int copterCells[] = {8, 12, 16, 0, 4};
    for (int i = 0; i < 5; ++i)
        add("minicopter", 6 + i, 2, [&, i](float x, float y) {
            normal(copter, x, y - 0.005f, 20, 1, 0.1f, 0.1f, 0.0f, 0.2f);
            normal(copter, x, y, copterCells[i] + 1, 1, 0.1f, 0.1f, 0.0f);
        });

    // Row 3: survivors and their bubbles.
    for (int pose = 0; pose < 3; ++pose)
        add("survivor", pose, 3, [&, pose](float x, float y) {
            // Poses 0, 1 and 2 turn the glowing cell 6 by 0, 17 and 34 degrees and draw body cell
            // pose over shade cell 3 + pose.
            glow(pickups, x, y, 6, 0.09f, 0.09f, 17.0f * pose, 1.0f, 1.0f, 0.5f, 1.0f);
            normal(pickups, x + 0.01f, y + 0.01f, 3 + pose, 1, 0.1f, 0.1f, heading + 180, 0.2f);
            normal(pickups, x, y, pose, 1, 0.1f, 0.1f, heading + 180);
        });
    for (int bubble = 0; bubble < 3; ++bubble)
        add("bubble", 3 + bubble, 3, [&, bubble](float x, float y) {
            normal(pickups, x - 0.07f, y - 0.05f, 1, 1, 0.1f, 0.1f, heading + 180);
            normal(pickups, x, y, 7 + bubble, 1, 0.1f, 0.1f, 0.0f);
        });

    // The items are drawn only now, once the whole list is built, onto the floor frame still in
    // the back buffer.
    for (const Item& item : items)
        item.draw(item.x, item.y);

    // The HUD in its places, with the game's fonts.
    DATAFILE* data = load_datafile(runPath("resources/res.dat").c_str());
    ASSERT_NE(data, nullptr);
    // data[0] and data[1] are taken as the HUD and menu fonts in that order; both are made with a
    // scale of 600.
    FONT* hud = makeTextFont(static_cast<FONT*>(data[0].dat), 600.0f);
    FONT* menu = makeTextFont(static_cast<FONT*>(data[1].dat), 600.0f);
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(menu, nullptr);
    int white = makecol(255, 255, 255);
    printOutlined(hud, -1.2f, 0.95f, white, "Score : %i", 1234500);
    printOutlined(hud, -1.2f, 0.8f, white, "Lives : %i", 3);
    printOutlined(hud, 1.0f, -0.9f, white, "Level : %i", 50);
    printOutlined(menu, -1.1f, -0.35f, white, "%s", "Level Up! Choose an upgrade:");
    printOutlined(menu, -1.1f, -0.47f, makecol(150, 150, 150), "%s", "+1 level to weapon");

    // Each item must change at least 5 of the 81 pixels around its point compared with the
    // floor-only frame.
    std::vector<unsigned char> all = grabFrame();
    for (const Item& item : items)
        EXPECT_GE(changedAround(floorOnly, all, item.x, item.y, 4), 5) << item.what << " left no mark";
    // The level text is printed from (1.0, -0.9); the 13 x 13 box around (1.1, -0.93) must show at
    // least 10 changed pixels.
    EXPECT_GE(changedAround(floorOnly, all, 1.1f, -0.93f, 6), 10) << "HUD level text missing";
    EXPECT_TRUE(saveBackBuffer(std::string(DRAXELON_RUN_DIR) + "/../contact-sheet.png"));

    // The title with the menu printed on it in black, and the cursor.
    SpriteSheet pictures;
    // The index is checked for being non-negative before the picture is drawn with it.
    int title = pictures.addImage(runPath("Art/Title.bmp").c_str());
    ASSERT_GE(title, 0);
    clearBackBuffer(50, 50, 50);
    // The title is drawn 2.44 x 1.9 and centred on the origin, over a grey clear of 50, 50, 50.
    normal(pictures, 0.0f, 0.0f, title, 1, 2.44f, 1.9f, 0.0f);
    int black = makecol(0, 0, 0);
    const char* rows[] = {"start game", "audio", "exit game"};
    for (int i = 0; i < 3; ++i)
        printPlain(menu, -0.9f, -0.05f - 0.1f * i, black, "%s", rows[i]);
    printPlain(menu, -0.9f, -0.45f, black, "%s", "start level");
    printPlain(menu, 0.0f, -0.45f, black, "%i", 50);
    printPlain(menu, -0.9f, -0.55f, black, "%s", "Music");
    printPlain(menu, -0.5f, -0.55f, black, "%i", 100);
    // The cursor's shade sits at +0.01, -0.01 from the cursor, which is at y = -0.15, level with
    // the second menu row.
    normal(player, -0.99f, -0.16f, 6, 1, 0.1f, 0.1f, 30.0f, 0.2f);
    normal(player, -1.0f, -0.15f, 5, 1, 0.1f, 0.1f, 30.0f);
    // Black text on the light panel: dark pixels where the first row lies.
    std::vector<unsigned char> menuFrame = grabFrame();
    int px, py, darkText = 0;
    worldToPixel(-0.9f, -0.05f, &px, &py);
    // An 80 x 20 pixel box from the first row's start, with rows flipped as in changedAround; only
    // the red channel is tested, and a value below 60 counts as dark.
    for (int y = py; y < py + 20; ++y)
        for (int x = px; x < px + 80; ++x)
            darkText += menuFrame[(static_cast<size_t>(H - 1 - y) * W + x) * 3] < 60;
    EXPECT_GT(darkText, 40);
    EXPECT_TRUE(saveBackBuffer(std::string(DRAXELON_RUN_DIR) + "/../title-menu.png"));

    // Both text fonts are freed before the datafile they were made from is unloaded.
    destroyTextFont(hud);
    destroyTextFont(menu);
    unload_datafile(data);
    // Any line the MessageLog took during the test fails it here.
    EXPECT_TRUE(log.lines().empty());
}
