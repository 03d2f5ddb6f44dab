// Draws the squad in action and saves the picture for a person to look at:
// one ship at each weapon level, each firing with two drones following, and
// an explosion above them. Uses the generated art when the run folder has
// it, the stand-in art otherwise.

#include "arena/ParticleSystem.h"
#include "arena/PlayerSquad.h"

#include "CraftTestSupport.h"

#include <filesystem>
#include <vector>

using namespace crafttest;

namespace {

bool haveGeneratedArt()
{
    std::string art = std::string(DRAXELON_RUN_DIR) + "/Art/";
    for (const char* name : {"Player Mk3.bmp", "pBullets.bmp", "Particles.bmp"})
        if (!std::filesystem::exists(art + name))
            return false;
    return true;
}

TEST(SquadPicture, ShipsAtEveryWeaponLevelWithDronesAndAnExplosion)
{
    startTestDisplay();
    TempDir dir;
    std::string runDir = dir.path();
    if (haveGeneratedArt()) {
        runDir = DRAXELON_RUN_DIR;
    } else {
        writeSquadArt(dir.makeDir("Art"));
        writeSounds(dir.makeDir("sfx"));
    }
    ScopedChdir cd(runDir);
    releaseAllInput();
    setMickeySource(testMickeys);

    {
        SoundBank sounds;
        ParticleSystem world;
        std::vector<std::unique_ptr<PlayerSquad>> squads;
        for (int level = 0; level < 5; ++level) {
            float x = -1.0f + 0.5f * level;
            auto squad = std::make_unique<PlayerSquad>(&sounds);
            squad->addCraft(at(x, -0.55f), 0);
            squad->head->aim = at(x, 0.85f);
            squad->head->weaponLevel = level;
            squad->head->state = SHIP_NORMAL;
            squad->addCraft(at(x - 0.2f, -0.95f), 2);
            squad->addCraft(at(x + 0.2f, -0.95f), 3);
            squad->levelUpDrones();
            squad->levelUpDrones();
            squads.push_back(std::move(squad));
        }

        mouse_b = 1;
        for (int frame = 0; frame < 44; ++frame) {
            if (frame == 36)
                world.explode(100, 0.0f, 0.45f);
            for (auto& squad : squads) {
                steerDrones(*squad);
                squad->updateAll(0.2f);
            }
            world.update(0.2f);
        }
        mouse_b = 0;

        clearBackBuffer(25, 30, 40);
        world.draw();
        for (auto& squad : squads)
            squad->drawAll();

        for (auto& squad : squads) {
            // Every ship and its drones are in the picture, following in a chain.
            Rgb body = readWorldPixel(squad->head->pos.x, squad->head->pos.y);
            EXPECT_NE(body.r + body.g * 256 + body.b * 65536, 25 + 30 * 256 + 40 * 65536);
            for (PlayerShip* d = squad->head->next; d; d = d->next)
                EXPECT_LE(d->pos.distanceTo(d->prev->pos), 0.3f);
        }

        std::filesystem::create_directories(std::string(DRAXELON_TEST_BIN_DIR) + "/pictures");
        std::string png = std::string(DRAXELON_TEST_BIN_DIR) + "/pictures/squad-firing.png";
        EXPECT_TRUE(saveBackBuffer(png));
        EXPECT_TRUE(std::filesystem::exists(png));
        std::printf("picture: %s (%s art)\n", png.c_str(), haveGeneratedArt() ? "generated" : "stand-in");
    }
    setMickeySource(nullptr);
}

} // namespace
