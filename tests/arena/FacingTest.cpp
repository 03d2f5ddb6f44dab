// Which way every craft, projectile and enemy is drawn, and where its shadow
// and the crosshair go: the real classes draw stand-in art whose picture
// shows any turn or mirror, and the test reads the pixels back.

#include "arena/Enemy.h"
#include "arena/Pickup.h"
#include "arena/PlayerShip.h"
#include "arena/PlayerSquad.h"
#include "arena/Shot.h"
#include "arena/Tank.h"

#include "CraftTestSupport.h"
#include "FacingTestSupport.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace facing;

namespace {

// Real craft, projectiles, creatures and pickups are set up in a folder where every sprite sheet
// holds the same arrow picture, and each is drawn by its own draw method. Each expected sprite is
// passed as a Quad to expectShows, which masks every other slot and reads back colour, place, size
// and axes. SetUp writes the art and sounds before makeManagers so the managers load from that
// folder. bodyQuad and shadowQuad build the usual expectations, and most objects sit at P, away
// from the origin, so a wrong centre shows.
const Vec2 P = at(0.2f, 0.1f);

// The arena's managers in a folder of stand-in art.
class FacingTest : public arenatest::ArenaManagersTest {
protected:
    // Every named sheet gets the identical arrow picture, so any slot of any sheet is checked the
    // same way; the files must exist before makeManagers loads from dir.
    void SetUp() override
    {
        std::string art = dir.makeDir("Art");
        for (const char* name : {"Player Mk3", "pBullets", "eBullets", "MiniCopter", "Grunt", "Tank", "Mine",
                                 "Pinky", "Zombie", "Brain", "Turret", "MineDropper", "Pickups"})
            writeArrowSheet(art + "/" + name + ".bmp");
        // Particles stay out of the picture.
        writeBmp24(art + "/Particles.bmp", 256, 256, [](int, int) { return MAGENTA; });
        crafttest::writeSounds(dir.makeDir("sfx"));
        crafttest::releaseAllInput();
        makeManagers(dir.path());
    }

    // The new craft is read back as squad->tail, so this relies on addCraft appending at the tail;
    // aim is set afterwards and overrides whatever the squad gave it.
    PlayerShip* addCraft(int32_t kind, Vec2 pos, Vec2 aim)
    {
        squad->addCraft(pos, kind);
        PlayerShip* c = squad->tail;
        c->aim = aim;
        return c;
    }

    TempDir dir;
};

// A body part drawn at the position with alpha 1.
Quad bodyQuad(const std::string& what, int slot, Vec2 pos, float w, float h, float angle, bool mirrored)
{
    // The tint stays at its default of 1, 1, 1, so the expected colours are the plain arrow
    // colours.
    return Quad{what, slot, pos, w, h, angle, mirrored, 1.0f};
}

// A shadow: offset from the position, alpha 0.2.
Quad shadowQuad(const std::string& what, int slot, Vec2 pos, Vec2 offset, float w, float h, float angle,
                bool mirrored)
{
    // The shadow sits at pos + offset with alpha 0.2; for example pos (0.2, 0.1) and offset (0.01,
    // 0.01) expect the shadow centred on (0.21, 0.11).
    return Quad{what, slot, pos + offset, w, h, angle, mirrored, 0.2f};
}

TEST_F(FacingTest, ShipFacesTheCrosshairOverItsShadowAndDrawsTheCrosshairAtTheAimPoint)
{
    // The three aims lie in different quadrants, and each is drawn both idle and firing.
    for (float aimDir : {30.0f, 160.0f, 250.0f}) {
        for (bool firing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "aim at " << aimDir << (firing ? " firing" : ""));
            squad->clearAll();
            PlayerShip* ship = addCraft(CRAFT_PLAYER_SHIP, P, toward(P, aimDir, 0.5f));
            ship->state = SHIP_NORMAL;
            ship->bobPhase = 0.0f; // no wobble
            // A muzzle timer above zero is what switches the body to the firing pose on slot 4 and
            // adds the flash on slot 3.
            ship->muzzleTimer = firing ? 0.3f : 0.0f;
            ship->crosshairSpin = 40.0f;
            // The top of the ship's picture points at the crosshair.
            const float heading = aimDir - 90.0f;
            const unsigned seed = 5;
            // Each draw reseeds with the same value, so every expectShows call sees the same
            // random jitter and the flash check below can replay it.
            auto draw = [ship, seed] {
                std::srand(seed);
                ship->draw();
            };
            expectShows(squad->sheet, draw,
                        bodyQuad(firing ? "firing pose" : "body", firing ? 4 : 0, P, ship->w, ship->h, heading, false));
            expectShows(squad->sheet, draw,
                        shadowQuad("shadow", 2, P, at(0.01f, 0.01f), ship->w, ship->h, heading, false));
            // The crosshair sits at the aim point, turned by crosshairSpin (40) and never
            // mirrored.
            expectShows(squad->sheet, draw, bodyQuad("crosshair", 1, ship->aim, 0.1f, 0.1f, 40.0f, false));
            if (firing) {
                // The flash sits ahead of the ship, shaken by two random draws.
                std::srand(seed);
                // The first draw shakes y and the second x, matching the order the flash
                // expectation uses.
                int r1 = std::rand();
                int r2 = std::rand();
                // Each shake is ((r % 10) - 5) * 0.002, so it ranges from -0.01 to 0.008 around
                // the point a twelfth ahead of the ship.
                Vec2 flash = toward(P, aimDir, 1.0f / 12.0f) + at(((r2 % 10) - 5) * 0.002f, ((r1 % 10) - 5) * 0.002f);
                expectShows(squad->sheet, draw, Quad{"muzzle flash", 3, flash, 0.08f, 0.1f, heading, false, 0.8f});
            }
        }
    }
}

TEST_F(FacingTest, EveryDroneFacesTheCrosshairOverItsShadow)
{
    // All three drone kinds share body slot 5 and shadow slot 6, with a larger shadow offset of
    // 0.03.
    for (int32_t kind : {CRAFT_ESCORT_DRONE, CRAFT_MISSILE_DRONE, CRAFT_SHOT_DRONE}) {
        for (float aimDir : {20.0f, 200.0f, 290.0f}) {
            SCOPED_TRACE(testing::Message() << "drone kind " << kind << " aim at " << aimDir);
            squad->clearAll();
            PlayerShip* drone = addCraft(kind, P, toward(P, aimDir, 0.6f));
            auto draw = [drone] { drone->draw(); };
            const float heading = aimDir - 90.0f;
            expectShows(squad->sheet, draw, bodyQuad("body", 5, P, drone->w, drone->h, heading, false));
            expectShows(squad->sheet, draw,
                        shadowQuad("shadow", 6, P, at(0.03f, 0.03f), drone->w, drone->h, heading, false));
        }
    }
}

TEST_F(FacingTest, ShotsAndMissilesFaceTheirTravel)
{
    // The ship only fires here; its own sprites are never checked in this test.
    PlayerShip* ship = addCraft(CRAFT_PLAYER_SHIP, at(-1.0f, -0.8f), at(0.0f, 0.0f));
    for (float travel : {10.0f, 135.0f, 260.0f}) {
        SCOPED_TRACE(testing::Message() << "travelling at " << travel);
        // Clearing first makes the fired shot the tail, which is what the next line reads.
        ship->projectiles.clear();
        // Fast enough that the three layers of a shot lie apart.
        Vec2 vel = toward(at(0.0f, 0.0f), travel, 0.8f);
        ship->projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Shot, 100.0f, P, vel, 0.06f));
        Shot* shot = ship->projectiles.tail;
        auto drawShot = [shot] { shot->draw(); };
        // Tinted by the record's blue-white colour.
        const float w = 0.06f;
        // The core is 0.7 of the width (0.042) at full alpha, tinted 0.5, 0.5, 1.
        Quad core{"shot core", 0, P, static_cast<float>(w * 0.7), static_cast<float>(w * 0.7), travel, false, 1.0f,
                  0.5f, 0.5f, 1.0f};
        Quad trail{"shot trail", 0, P - vel * 0.25f, w, w, travel, false, 0.5f, 0.5f, 0.5f, 1.0f};
        Quad glow{"shot glow", 0, P - vel * 0.5f, 2 * w, 2 * w, travel, false, 0.1f, 0.5f, 0.5f, 1.0f};
        for (const Quad& q : {core, trail, glow})
            expectShows(ship->projectiles.sheet, drawShot, q);

        // The missile moves at a tenth of the shot's speed but still faces the same travel
        // direction.
        ship->projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Missile, -1.0f, P, vel * 0.1f, 0.2f));
        Shot* missile = ship->projectiles.tail;
        expectShows(ship->projectiles.sheet, [missile] { missile->draw(); },
                    bodyQuad("missile", 1, P, 0.07f, 0.07f, travel, false));
    }
}

// The creatures draw mirrored pictures; each has its own rule for the angle
// of its body and the cell, place and angle of its shadow.
TEST_F(FacingTest, EveryCreatureFacesByItsOwnRuleOverItsShadow)
{
    const Vec2 off1 = at(0.01f, 0.01f);
    const Vec2 off3 = at(0.03f, 0.03f);
    for (float dir : {35.0f, 125.0f, 230.0f}) {
        SCOPED_TRACE(testing::Message() << "direction " << dir);
        // Each type starts from an empty manager at P with a target 0.5 away in the loop's
        // direction; setUp may override fields before returning the quads to check on the enemy's
        // own sheet.
        auto add = [&](int32_t type, std::function<std::vector<Quad>(Enemy*)> setUp) {
            enemies->clearAll();
            Enemy* e = addEnemy(type, P);
            e->target = toward(P, dir, 0.5f);
            for (const Quad& q : setUp(e))
                expectShows(*e->sheet, [e] { e->draw(); }, q);
        };
        add(ENEMY_BRAIN, [&](Enemy* e) {
            return std::vector<Quad>{bodyQuad("brain", 0, P, e->w, e->h, dir, true),
                                     shadowQuad("brain shadow", 3, P, off1, e->w, e->h, dir, true)};
        });
        add(ENEMY_ZOMBIE, [&](Enemy* e) {
            return std::vector<Quad>{
                bodyQuad("zombie", 0, P, e->w, e->h, dir, true),
                shadowQuad("zombie shadow", 1, P, at(0.0f, 0.0f), e->w + 0.01f, e->h + 0.01f, dir, true)};
        });
        add(ENEMY_PINKY, [&](Enemy* e) {
            return std::vector<Quad>{bodyQuad("pinky", 0, P, e->w, e->h, dir, true),
                                     shadowQuad("pinky shadow", 1, P, off3, e->w, e->h, dir, true)};
        });
        add(ENEMY_MINE_DROPPER, [&](Enemy* e) {
            // It faces its travel, not its target.
            e->target = toward(P, dir + 90.0f, 0.5f);
            e->vel = toward(at(0.0f, 0.0f), dir, 0.04f);
            return std::vector<Quad>{bodyQuad("dropper", 0, P, e->w, e->h, dir, true),
                                     shadowQuad("dropper shadow", 1, P, off3, e->w, e->h, dir, true)};
        });
        add(ENEMY_MINE, [&](Enemy* e) {
            // A quarter turn, whatever its target.
            return std::vector<Quad>{bodyQuad("mine", 0, P, e->w, e->h, 90.0f, true),
                                     shadowQuad("mine shadow", 1, P, at(0.002f, 0.002f), e->w, e->h, 0.0f, true)};
        });
        add(ENEMY_TANK, [&](Enemy* e) {
            // The hull on its heading, the gun on its own angle plus a half turn.
            e->angle = dir;
            static_cast<Tank*>(e)->turretAngle = dir + 100.0f;
            // For direction 35 the turret angle is 135, and the gun is expected at 315.
            const float gun = dir + 100.0f + 180.0f;
            return std::vector<Quad>{bodyQuad("tank hull", 0, P, e->w, e->h, dir, true),
                                     shadowQuad("tank hull shadow", 2, P, off1, e->w, e->h, dir, true),
                                     bodyQuad("tank gun", 1, P, e->w, e->h, gun, true),
                                     shadowQuad("tank gun shadow", 3, P, off1, e->w, e->h, gun, true)};
        });
        add(ENEMY_TANK_WRECK, [&](Enemy* e) {
            e->angle = dir;
            return std::vector<Quad>{bodyQuad("wreck hull", 0, P, e->w, e->h, dir, true),
                                     shadowQuad("wreck hull shadow", 2, P, off1, e->w, e->h, dir, true)};
        });
        add(ENEMY_TURRET, [&](Enemy* e) {
            // Only the gun follows the aim; the base and both shadows stay put.
            e->angle = dir;
            return std::vector<Quad>{bodyQuad("turret base", 0, P, e->w, e->h, 0.0f, true),
                                     shadowQuad("turret base shadow", 2, P, off1, e->w, e->h, 0.0f, true),
                                     bodyQuad("turret gun", 1, P, e->w, e->h, dir, true),
                                     shadowQuad("turret gun shadow", 3, P, off1, e->w, e->h, 0.0f, true)};
        });
        add(ENEMY_SHRAPNEL, [&](Enemy* e) {
            e->angle = dir;
            // Shrapnel is neither mirrored nor shadowed.
            return std::vector<Quad>{bodyQuad("shrapnel", 0, P, e->w, e->h, dir, false)};
        });
        add(ENEMY_HOMING_BULLET, [&](Enemy* e) {
            e->angle = dir;
            return std::vector<Quad>{bodyQuad("homing bullet", 2, P, e->w, e->h, dir, false)};
        });
        add(ENEMY_BULLET, [&](Enemy* e) {
            // Turned to the reverse of its flight; fast enough that its three
            // layers lie apart.
            e->vel = toward(at(0.0f, 0.0f), dir, 1.2f);
            // For direction 35 the bullet is turned to 215.
            const float a = dir + 180.0f;
            // All three layers carry the tint 1, 0.5, 0.1; only alpha and size differ by layer.
            return std::vector<Quad>{
                Quad{"bullet core", 1, P, e->w, e->h, a, false, 1.0f, 1.0f, 0.5f, 0.1f},
                Quad{"bullet trail", 1, P - e->vel * 0.25f, e->w + 0.05f, e->h + 0.05f, a, false, 0.2f, 1.0f, 0.5f,
                     0.1f},
                Quad{"bullet glow", 1, P - e->vel * 0.5f, e->w + 0.09f, e->h + 0.09f, a, false, 0.1f, 1.0f, 0.5f,
                     0.1f}};
        });
    }
}

TEST_F(FacingTest, GruntTurnsByItsDirectionCodeAndShowsItsFrameOverTheMatchingShadow)
{
    // Each row maps a direction code to an angle in degrees and an animation frame to a cell;
    // frame 3 shows cell 1 again, and the shadow always uses the cell three further on.
    const struct {
        float code;
        float angle;
        float frame;
        int cell;
    } cases[] = {{1, 90, 0, 0}, {2, 270, 1, 1}, {3, 180, 2, 2}, {4, 0, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction code " << c.code << " frame " << c.frame);
        enemies->clearAll();
        Enemy* g = addEnemy(ENEMY_GRUNT, P);
        // Here angle holds the direction code (1 to 4), not degrees.
        g->angle = c.code;
        g->animFrame = c.frame;
        auto draw = [g] { g->draw(); };
        expectShows(*g->sheet, draw, bodyQuad("grunt", c.cell, P, g->w, g->h, c.angle, true));
        expectShows(*g->sheet, draw,
                    shadowQuad("grunt shadow", c.cell + 3, P, at(0.01f, 0.01f), g->w, g->h, c.angle, true));
    }
}

TEST_F(FacingTest, MiniCopterShowsTheCellAndMirrorOfItsFacingOverAnUnturnedShadow)
{
    // Each facing code selects a cell and a mirror; the shadow is always cell 20, unturned,
    // unmirrored and shifted 0.005 down.
    const struct {
        int32_t facing;
        int cell;
        bool mirrored;
    } cases[] = {{1, 8, false}, {3, 16, false}, {2, 0, true},   {6, 16, true},
                 {4, 8, true},  {12, 12, true}, {8, 4, true},   {9, 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "facing code " << c.facing);
        enemies->clearAll();
        Enemy* copter = addEnemy(ENEMY_MINICOPTER, P);
        // The target stays fixed, so only the facing code changes what is drawn.
        copter->target = toward(P, 45.0f, 0.5f);
        copter->facing = c.facing;
        auto draw = [copter] { copter->draw(); };
        expectShows(*copter->sheet, draw, bodyQuad("minicopter", c.cell, P, 0.1f, 0.1f, 0.0f, c.mirrored));
        expectShows(*copter->sheet, draw,
                    shadowQuad("minicopter shadow", 20, P, at(0.0f, -0.005f), 0.1f, 0.1f, 0.0f, false));
    }
}

TEST_F(FacingTest, SurvivorFacesAgainstItsWalkOverItsShadowAndFadesWithItWhenRescued)
{
    for (float walk : {0.0f, 120.0f, 250.0f}) {
        for (bool rescued : {false, true}) {
            SCOPED_TRACE(testing::Message() << "walking at " << walk << (rescued ? ", rescued" : ""));
            pickups->clearAll();
            pickups->spawn(PICKUP_SURVIVOR, P, toward(at(0.0f, 0.0f), walk, 1.0f));
            Pickup* s = pickups->tail;
            s->walkFrame = 2.0f; // the third pose, cell 2, over shadow cell 5
            // A collected survivor with life 5 is expected at half alpha, and its shadow at 0.2
            // times that, which is 0.1.
            if (rescued) {
                s->state = SURVIVOR_COLLECTED;
                s->life = 5.0f;
            }
            const float fade = rescued ? 0.5f : 1.0f;
            auto draw = [s] { s->draw(); };
            // The angle is the walk plus a half turn, so a walk at 120 is drawn at 300.
            Quad body{"survivor", 2, P, s->w, s->h, walk + 180.0f, false, fade};
            Quad shadow{"survivor shadow", 5, P + at(0.01f, 0.01f), s->w, s->h, walk + 180.0f, false, 0.2f * fade};
            expectShows(*s->sheet, draw, body);
            expectShows(*s->sheet, draw, shadow);
        }
    }
}

} // namespace
