// The player's side of the arena without its pictures: every missing sheet is
// reported once per load, in load order, and the crafts, their shots and the
// particles still fly, hit and draw.
#include <gtest/gtest.h>

#include "ArenaTestSupport.h"
#include "arena/ParticleSystem.h"
#include "arena/PlayerSquad.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>

#include <string>
#include <vector>

namespace {

using arenatest::at;

std::string missing(const char* name)
{
    return std::string("Error Loading Bitmap: ./Art/") + name;
}

TEST(PlayerSideArt, MissingSheetsAreReportedInLoadOrderAndPlayGoesOn)
{
    startTestDisplay();
    TempDir empty;
    ScopedChdir inEmpty(empty.path());
    MessageLog boxes;

    // Built in the game's order: the squad, then the world's particles.
    PlayerSquad squad(nullptr);
    ParticleSystem world;
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{missing("Player Mk3.bmp"), missing("Particles.bmp")}));

    // Every craft's projectile manager loads its trail system, then its shots.
    squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
    squad.addCraft(at(0.2f, 0.0f), CRAFT_MISSILE_DRONE);
    EXPECT_EQ(boxes.lines(), (std::vector<std::string>{missing("Player Mk3.bmp"), missing("Particles.bmp"),
                                                        missing("Particles.bmp"), missing("pBullets.bmp"),
                                                        missing("Particles.bmp"), missing("pBullets.bmp")}));

    // A few frames of firing, missiles with their trails and an explosion.
    PlayerShip* ship = squad.head;
    PlayerShip* drone = ship->next;
    ship->aim = at(1.0f, 0.5f);
    world.explode(100, 0.0f, 0.0f);
    mouse_b = 1;
    bool shipFired = false;
    bool droneFired = false;
    for (int frame = 0; frame < 40; ++frame) {
        drone->aim = ship->aim;
        for (Shot* s = drone->projectiles.head; s; s = s->next)
            s->target = at(1.0f, 0.8f);
        squad.updateAll(0.2f);
        world.update(0.2f);
        shipFired = shipFired || ship->projectiles.count > 0;
        droneFired = droneFired || drone->projectiles.count > 0;
        clearBackBuffer(0, 0, 0);
        squad.drawAll();
        world.draw();
    }
    mouse_b = 0;
    EXPECT_TRUE(shipFired);
    EXPECT_TRUE(droneFired);
    EXPECT_GT(drone->projectiles.trail.count, 0);
    EXPECT_GT(world.count, 0);
    // Nothing more is reported while playing.
    EXPECT_EQ(boxes.lines().size(), 6u);
}

} // namespace
