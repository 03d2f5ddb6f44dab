// One picture of the arena: the floor tiling, the order of the layers, the
// score and lives display and the floating texts on top. Real textures,
// the real HUD font and the real game data in the build's run folder.

#include <gtest/gtest.h>

#include "frame/GlyphTable.h"
#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "game/Scene.h"
#include "game/Startup.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <alleggl.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int W = 640;
const int H = 480;

struct DisplayStarter {
    DisplayStarter() { startTestDisplay(); }
};

using Picture = BackBuffer;

bool same(Rgb a, Rgb b, int tolerance = 0)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool clearlyDiffers(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// Nearly white: text fill of the HUD.
bool isBright(Rgb c)
{
    return c.r > 180 && c.g > 180 && c.b > 180;
}

::testing::AssertionResult looksLike(Rgb actual, Rgb expected)
{
    if (same(actual, expected, 3))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") instead of ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

// A pixel box of the window given by two world corners.
struct Box {
    int x0, y0, x1, y1;
};

Box worldBox(float left, float top, float right, float bottom)
{
    Box b;
    worldToPixel(left, top, &b.x0, &b.y0);
    worldToPixel(right, bottom, &b.x1, &b.y1);
    return b;
}

// Floor fixtures: a tile split into four coloured quarters (to see where
// each tile is centred and which way up it is), and a plain dark tile.
const Rgb TOP_LEFT = {200, 40, 40};
const Rgb TOP_RIGHT = {40, 200, 40};
const Rgb BOTTOM_LEFT = {40, 40, 200};
const Rgb BOTTOM_RIGHT = {200, 200, 40};
const Rgb PLAIN = {40, 44, 48};

uint32_t rgbValue(Rgb c)
{
    return (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | static_cast<uint32_t>(c.b);
}

// The HUD font as the game makes it from resources/res.dat.
class HudFont {
public:
    HudFont()
    {
        data_ = load_datafile(DRAXELON_RUN_DIR "/resources/res.dat");
        if (data_ && data_[0].type == DAT_FONT)
            g_hudFont = makeTextFont(static_cast<FONT*>(data_[0].dat), 600.0f);
    }
    ~HudFont()
    {
        if (g_hudFont)
            destroyTextFont(g_hudFont);
        g_hudFont = nullptr;
        if (data_)
            unload_datafile(data_);
    }

private:
    DATAFILE* data_ = nullptr;
};

class SceneTest : public ::testing::Test {
protected:
    SceneTest()
    {
        writeBmp24(art.file("quarters.bmp"), 256, 256, [](int x, int y) {
            if (x >= 64 || y >= 64)
                return 0x808080u;
            bool left = x < 32;
            bool top = y < 32;
            return rgbValue(top ? (left ? TOP_LEFT : TOP_RIGHT) : (left ? BOTTOM_LEFT : BOTTOM_RIGHT));
        });
        writeBmp24(art.file("plain.bmp"), 256, 256, [](int, int) { return rgbValue(PLAIN); });
        quarters.loadCells64(art.file("quarters.bmp").c_str());
        plain.loadCells64(art.file("plain.bmp").c_str());

        world.particles = &particles;
        world.squad = &squad;
        world.enemies = &enemies;
        world.pickups = &pickups;
        squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
        ship()->state = SHIP_NORMAL;
        park(ship());
    }

    void TearDown() override { EXPECT_TRUE(boxes.lines().empty()) << "the real data loads without a message"; }

    PlayerShip* ship() { return squad.head; }

    // Puts a craft where it covers nothing the tests look at.
    static void park(PlayerShip* craft)
    {
        craft->pos.set(0.9f, -0.8f);
        craft->aim.set(1.1f, -0.8f);
    }

    Picture render(SpriteSheet* floor)
    {
        clearBackBuffer(255, 0, 255);
        drawScene(&world, floor, &texts);
        return Picture();
    }

    // A big plain particle added onto whatever lies below it.
    void addParticle(float x, float y)
    {
        particles.spawn(ParticleParams{x, y, 0, 0, 0, 0, 0.0f, 0.5f, 0.0f, 1.0f, 0, 0, 0, 0, 10.0f, 0.0f, 0.12f, 0.12f,
                                       0, 0, 0, 1.0f, 0, 0, 0});
    }

    DisplayStarter display;
    MessageLog boxes;
    HudFont font;
    TempDir art;
    ScopedChdir inRunDir{DRAXELON_RUN_DIR};
    SpriteSheet quarters;
    SpriteSheet plain;
    SoundBank sounds;
    FloatingTextList texts{g_hudFont};
    PlayerSquad squad{&sounds};
    ParticleSystem particles;
    EnemyManager enemies{&particles, &texts, &sounds};
    PickupManager pickups{&particles, &texts, &sounds};
    World world;
};

} // namespace

TEST_F(SceneTest, FloorTilesCoverTheFieldInThirteenColumnsAndFourteenRows)
{
    ship()->state = SHIP_DYING; // nothing but the floor and the HUD
    Picture pic = render(&quarters);

    // The HUD sits in the top-left corner; the floor shows everywhere else.
    auto inHud = [](float x, float y) { return x < -0.6f && y > 0.7f; };
    for (int k = 0; k < 13; ++k) {
        float cx = -1.25f + 0.2f * k;
        for (int j = 0; j < 14; ++j) {
            float cy = -1.0f + 0.15f * j;
            SCOPED_TRACE("tile centred on (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
            struct Sample {
                float dx, dy;
                Rgb colour;
            };
            // The quarters' centres, and points just either side of the
            // tile's centre lines.
            const Sample samples[] = {
                {-0.05f, 0.0375f, TOP_LEFT},  {0.05f, 0.0375f, TOP_RIGHT},   {-0.05f, -0.0375f, BOTTOM_LEFT},
                {0.05f, -0.0375f, BOTTOM_RIGHT}, {-0.012f, 0.012f, TOP_LEFT}, {0.012f, -0.012f, BOTTOM_RIGHT},
            };
            for (const Sample& s : samples) {
                float x = cx + s.dx;
                float y = cy + s.dy;
                if (x < -1.245f || y < -0.995f || y > 0.995f || inHud(x, y))
                    continue;
                EXPECT_TRUE(looksLike(pic.atWorld(x, y), s.colour)) << "at (" << x << ", " << y << ")";
            }
        }
    }

    // Not one pixel of the cleared buffer shows through.
    int uncovered = 0;
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
            if (same(pic.at(px, py), Rgb{255, 0, 255}))
                ++uncovered;
    EXPECT_EQ(uncovered, 0);
}

namespace {

// Where two layers overlap: how many clearly drawn pixels of each show as
// they look alone.
struct Overlap {
    int both = 0;       // pixels where either layer alone clearly differs from the floor
    int lowerShows = 0; // of those, pixels exactly as with the lower layer alone
    int upperShows = 0; // of those, pixels exactly as with the upper layer alone
};

Overlap compare(const Picture& lower, const Picture& upper, const Picture& both, const Picture& floor, Box box)
{
    Overlap o;
    for (int py = box.y0; py < box.y1; ++py) {
        for (int px = box.x0; px < box.x1; ++px) {
            Rgb l = lower.at(px, py), u = upper.at(px, py), f = floor.at(px, py);
            if (!clearlyDiffers(l, f) || !clearlyDiffers(u, f) || !clearlyDiffers(l, u))
                continue;
            ++o.both;
            if (same(both.at(px, py), l, 1))
                ++o.lowerShows;
            if (same(both.at(px, py), u, 1))
                ++o.upperShows;
        }
    }
    return o;
}

} // namespace

TEST_F(SceneTest, LayersAreEnemiesParticlesSurvivorsCraftsFromTheBottom)
{
    const Vec2 A = Vec2().set(-0.6f, 0.0f);  // a Tank under a particle
    const Vec2 B = Vec2().set(0.0f, 0.0f);   // a particle under a survivor
    const Vec2 C = Vec2().set(0.6f, 0.0f);   // a survivor under the ship
    Picture floor = render(&plain);

    auto box = [](Vec2 p) { return worldBox(p.x - 0.08f, p.y + 0.08f, p.x + 0.08f, p.y - 0.08f); };

    // Tank alone, particle alone, both.
    enemies.spawn(ENEMY_TANK, A, Vec2());
    Picture tank = render(&plain);
    enemies.clearAll();
    addParticle(A.x, A.y);
    Picture particle = render(&plain);
    enemies.spawn(ENEMY_TANK, A, Vec2());
    Picture tankAndParticle = render(&plain);
    enemies.clearAll();
    particles.clear();

    // The particle is added onto the Tank: no Tank pixel shows unchanged.
    Overlap o = compare(tank, particle, tankAndParticle, floor, box(A));
    EXPECT_GT(o.both, 50);
    EXPECT_EQ(o.lowerShows, 0) << "the Tank covers the particle";

    // Particle alone, survivor alone, both.
    addParticle(B.x, B.y);
    Picture particleB = render(&plain);
    particles.clear();
    pickups.spawn(PICKUP_SURVIVOR, B, Vec2());
    Picture survivor = render(&plain);
    addParticle(B.x, B.y);
    Picture particleAndSurvivor = render(&plain);
    pickups.clearAll();
    particles.clear();

    o = compare(particleB, survivor, particleAndSurvivor, floor, box(B));
    EXPECT_GT(o.both, 50);
    EXPECT_GT(o.upperShows, o.both / 2) << "the survivor's body is drawn over the particle";
    EXPECT_EQ(o.lowerShows, 0);

    // Survivor alone, ship alone, both.
    pickups.spawn(PICKUP_SURVIVOR, C, Vec2());
    Picture survivorC = render(&plain);
    pickups.clearAll();
    ship()->pos = C;
    Picture shipAlone = render(&plain);
    pickups.spawn(PICKUP_SURVIVOR, C, Vec2());
    Picture survivorAndShip = render(&plain);
    pickups.clearAll();

    o = compare(survivorC, shipAlone, survivorAndShip, floor, box(C));
    EXPECT_GT(o.both, 50);
    EXPECT_GT(o.upperShows, o.both / 2) << "the ship is drawn over the survivor";
    EXPECT_LT(o.lowerShows, o.both / 10);
}

TEST_F(SceneTest, HudShowsDisplayedScoreAndLivesOverTheCrafts)
{
    ASSERT_NE(g_hudFont, nullptr);
    struct Case {
        const char* what;
        int32_t state;
        int32_t lives;
        int32_t score;
        int32_t displayedScore;
    };
    const Case cases[] = {
        {"a ship in play: the rolling score, not the score", SHIP_NORMAL, 2, 5000, 1230},
        {"a dying ship: not drawn, lives 0", SHIP_DYING, 0, 800, 800},
        {"an invulnerable ship with a large score", SHIP_INVULNERABLE, 7, 2147483647, 987654321},
    };
    const Box hud = worldBox(-1.25f, 1.0f, 0.0f, 0.6f);
    const int white = makecol(255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerShip* p = ship();
        p->state = c.state;
        p->lives = c.lives;
        p->score = c.score;
        p->displayedScore = c.displayedScore;
        p->pos.set(0.4f, 0.3f);
        p->aim.set(0.6f, 0.3f);
        Picture scene = render(&plain);

        // The same texts printed by hand over a plain floor.
        clearBackBuffer(255, 0, 255);
        plain.drawSprite(0.0f, 0.0f, 0, 1, 2.6f, 2.1f, 0.0f, 0, 1.0f, 1.0f, 1.0f, 1.0f, 0);
        printOutlined(g_hudFont, -1.2f, 0.95f, white, "Score : %i", c.displayedScore);
        printOutlined(g_hudFont, -1.2f, 0.8f, white, "Lives : %i", c.lives);
        Picture expected = Picture();

        int textPixels = 0;
        int differing = 0;
        for (int py = hud.y0; py < hud.y1; ++py) {
            for (int px = hud.x0; px < hud.x1; ++px) {
                if (!same(expected.at(px, py), PLAIN, 2))
                    ++textPixels;
                if (!same(scene.at(px, py), expected.at(px, py), 1))
                    ++differing;
            }
        }
        EXPECT_GT(textPixels, 100) << "the texts are printed";
        EXPECT_EQ(differing, 0);

        // The dying ship leaves the rest of the field plain.
        if (c.state == SHIP_DYING) {
            int shipPixels = 0;
            Box around = worldBox(0.2f, 0.5f, 0.8f, 0.1f);
            for (int py = around.y0; py < around.y1; ++py)
                for (int px = around.x0; px < around.x1; ++px)
                    if (!same(scene.at(px, py), PLAIN, 2))
                        ++shipPixels;
            EXPECT_EQ(shipPixels, 0);
        }
    }

    // With a big ship right under "Score", the bright letters stay bright:
    // the crafts lie below the HUD.
    PlayerShip* p = ship();
    p->state = SHIP_NORMAL;
    p->lives = 3;
    p->displayedScore = 888888;
    park(p);
    Picture textOnly = render(&plain);
    p->pos.set(-1.1f, 0.93f);
    p->w = 0.2f;
    p->h = 0.2f;
    Picture shipUnder = render(&plain);
    int brightText = 0;
    int dimmedText = 0;
    int changed = 0;
    for (int py = hud.y0; py < hud.y1; ++py) {
        for (int px = hud.x0; px < hud.x1; ++px) {
            Rgb t = textOnly.at(px, py);
            Rgb s = shipUnder.at(px, py);
            if (clearlyDiffers(s, t))
                ++changed;
            if (isBright(t)) {
                ++brightText;
                if (!isBright(s))
                    ++dimmedText;
            }
        }
    }
    EXPECT_GT(brightText, 100);
    EXPECT_GT(changed, 200) << "the ship is there, between the letters";
    EXPECT_EQ(dimmedText, 0);
}

TEST_F(SceneTest, FloatingTextsAreDrawnOverTheHud)
{
    ASSERT_NE(g_hudFont, nullptr);
    const int red = makecol(255, 0, 0);
    ship()->lives = 3;
    // A pop-up with the same text right on the lives display: its letters
    // cover the white ones exactly, the antialiased edges included, so no
    // white pixel is left where it lies on top.
    texts.add(Vec2().set(-1.2f, 0.8f), Vec2(), red, "Lives : %i", 3);
    Picture pic = render(&plain);

    Box lives = worldBox(-1.25f, 0.88f, -0.6f, 0.7f);
    int redPixels = 0;
    int whitePixels = 0;
    for (int py = lives.y0; py < lives.y1; ++py) {
        for (int px = lives.x0; px < lives.x1; ++px) {
            Rgb c = pic.at(px, py);
            if (c.r > 180 && c.g < 80 && c.b < 80)
                ++redPixels;
            if (isBright(c))
                ++whitePixels;
        }
    }
    EXPECT_GT(redPixels, 50);
    EXPECT_EQ(whitePixels, 0) << "the white HUD text shows through the pop-up";
}

TEST_F(SceneTest, ARealLevelIsDrawnOverTheWholeField)
{
    ASSERT_NE(g_hudFont, nullptr);
    SpriteSheet background;
    ASSERT_GE(background.loadCells64("./Art/Set1.bmp"), 0);
    WaveSpawner spawner(&world);
    srand(16);
    spawner.spawnLevel(16);
    squad.addCraft(Vec2().set(-0.1f, -0.1f), CRAFT_ESCORT_DRONE);
    ship()->aim.set(0.4f, 0.3f);
    ship()->displayedScore = 12300;
    for (int i = 0; i < 3; ++i)
        enemies.updateAll(0.2f); // the tanks turn toward their targets
    particles.explode(100, 0.5f, -0.5f);
    particles.update(0.2f);
    texts.add(Vec2().set(0.2f, 0.2f), Vec2().set(0.0f, 0.01f), makecol(255, 255, 255), "+%i", 300);

    std::vector<Vec2> tanks;
    for (Enemy* e = enemies.head; e; e = e->next)
        if (e->type == ENEMY_TANK)
            tanks.push_back(e->pos);
    ASSERT_EQ(tanks.size(), 2u);

    Picture pic = render(&background);
    if (const char* png = std::getenv("DRAXELON_SCENE_PNG")) {
        EXPECT_TRUE(saveBackBuffer(png));
    }

    int uncovered = 0;
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
            if (same(pic.at(px, py), Rgb{255, 0, 255}))
                ++uncovered;
    EXPECT_EQ(uncovered, 0);

    // Each tank shows over the bare floor.
    enemies.clearAll();
    pickups.clearAll();
    particles.clear();
    squad.clearAll();
    Picture bare = render(&background);
    for (const Vec2& t : tanks) {
        Box around = worldBox(t.x - 0.04f, t.y + 0.04f, t.x + 0.04f, t.y - 0.04f);
        int drawn = 0;
        for (int py = around.y0; py < around.y1; ++py)
            for (int px = around.x0; px < around.x1; ++px)
                if (clearlyDiffers(pic.at(px, py), bare.at(px, py)))
                    ++drawn;
        EXPECT_GT(drawn, 50) << "tank at (" << t.x << ", " << t.y << ")";
    }
}
