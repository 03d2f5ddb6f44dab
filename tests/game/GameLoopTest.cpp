// The game's own loops, driven frame by frame on the generated data: the
// order inside one frame, the level transitions with their fades and music,
// the death sequence, ESC, and the game-over screen.
#include <gtest/gtest.h>

#include "arena/Collisions.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/Pickup.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/Music.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "frame/platform/Platform.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "game/Startup.h"
#include "script/FrameScript.h"
#include "support/Display.h"
#include "support/Fixtures.h"
#include "support/SoundCapture.h"

#include <allegro.h>
#include <alleggl.h>
#include <aldumb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "GameLoopFixture.h"

namespace {

using gameloop::GameLoopTest;
using gameloop::stopMusic;

// Brightness of a few floor points away from the texts.
int floorBrightness()
{
    int sum = 0;
    for (float x : {0.6f, 0.9f})
        for (float y : {0.3f, 0.6f}) {
            Rgb p = readWorldPixel(x, y);
            sum += p.r + p.g + p.b;
        }
    return sum;
}

// A seed after which the level-up screen offers an extra life on its top row
// (the row's offer is the first rand() % 6).
unsigned seedOfferingExtraLifeFirst()
{
    for (unsigned seed = 1;; ++seed) {
        std::srand(seed);
        if (std::rand() % 6 == UPGRADE_EXTRA_LIFE)
            return seed;
    }
}

TEST_F(GameLoopTest, StartGivesANewShipTheChosenDifficultyTheLevelAndItsMusic)
{
    // Leftovers of a lost game: a drone, a score and a dead ship.
    squad.addCraft(Vec2(), CRAFT_PLAYER_SHIP);
    squad.addCraft(Vec2(), CRAFT_SHOT_DRONE);
    squad.head->score = 12345;
    squad.head->lives = 0;
    squad.head->state = SHIP_GAME_OVER;
    frontEnd.difficulty = DIFFICULTY_HARD;
    frontEnd.musicVolume = 30;

    game.start(12);

    ASSERT_EQ(squad.count, 1);
    EXPECT_EQ(squad.head->kind, CRAFT_PLAYER_SHIP);
    EXPECT_EQ(squad.head->lives, 3);
    EXPECT_EQ(squad.head->state, SHIP_INVULNERABLE);
    EXPECT_EQ(squad.head->score, 0);
    EXPECT_EQ(spawner.level, 12);
    EXPECT_EQ(enemies.difficulty, DIFFICULTY_HARD);
    // The difficulty is in place before the level's enemies are made.
    ASSERT_GT(world.countLiveEnemies(), 0);
    for (Enemy* e = enemies.head; e; e = e->next)
        EXPECT_EQ(e->difficulty, DIFFICULTY_HARD);
    EXPECT_EQ(g_currentTrack, 1);
    ASSERT_NE(g_musicPlayer, nullptr);
    EXPECT_EQ(frontEnd.musicPlayer, g_musicPlayer);
    EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), 30 * 0.01f);
}

// ---- The music of one game after another, as it is heard ----

class GameMusicTest : public GameLoopTest {
protected:
    // The real main menu with the keys of frames[n - 1] held in its frame n
    // (none after the list); returns the start level it chose. ENTER is let
    // go as its confirm sound plays, as a player's finger would be, so the
    // next screen does not wait for it.
    int32_t throughTheMenus(const std::vector<std::vector<int>>& frames)
    {
        frame_script::onPlay([this](const SAMPLE* s) {
            if (s == soundBank.pickup)
                key[KEY_ENTER] = 0;
        });
        const int before = frame_script::flips();
        frame_script::onFlip([frames, before](int flip) {
            const int n = flip - before;
            for (int k : {KEY_ENTER, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT})
                key[k] = 0;
            if (n <= static_cast<int>(frames.size()))
                for (int k : frames[n - 1])
                    key[k] = 1;
            if (n > static_cast<int>(frames.size()) + 100)
                throw std::runtime_error("the menus ran on");
        });
        int32_t level = frontEnd.mainMenu();
        frame_script::onPlay(nullptr);
        frame_script::onFlip(nullptr);
        return level;
    }

    // Starts a game at the level and plays it until 1.6 seconds of sound have
    // come out, then leaves it with ESC through the game-over screen. Returns
    // the loudness of the second from 0.6 seconds in, when the sound that the
    // mixer and the stream held from before the game has passed.
    double playAndListen(int32_t level)
    {
        SoundCapture& capture = SoundCapture::get();
        game.start(level);
        const size_t started = capture.position();
        const size_t soundsBefore = frame_script::played().size();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        frame_script::onFlip([&](int) {
            if (capture.secondsSince(started) >= 1.6)
                key[KEY_ESC] = 1;
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("the sound output stalled");
        });
        game.playLevels();
        game.gameOverScreen();
        frame_script::onFlip(nullptr);
        key[KEY_ESC] = 0;
        // Nothing but the music: no effect plays in the first frames of level 1.
        EXPECT_EQ(frame_script::played().size(), soundsBefore);
        return rms(capture.left(SoundCapture::after(started, 0.6), SoundCapture::after(started, 1.6)));
    }
};

TEST_F(GameMusicTest, EveryGameIsHeardAtTheMusicVolumeChosenBeforeIt)
{
    ASSERT_TRUE(SoundCapture::get().active()) << "the sound output could not be routed to a file";
    using Keys = std::vector<std::vector<int>>;
    // "start game", start level 1, easy.
    const Keys startAtLevelOne = {{KEY_ENTER}, {KEY_ENTER}, {KEY_ENTER}};
    // "audio"; "Music" down from 50 to 15; "Back"; then a game as above.
    Keys throughAudio = {{KEY_DOWN}, {}, {KEY_ENTER}, {KEY_DOWN}, {}};
    throughAudio.insert(throughAudio.end(), 35, {KEY_LEFT});
    throughAudio.insert(throughAudio.end(), {{KEY_DOWN}, {}, {KEY_ENTER}, {KEY_UP}, {}});
    throughAudio.insert(throughAudio.end(), startAtLevelOne.begin(), startAtLevelOne.end());

    ASSERT_EQ(throughTheMenus(startAtLevelOne), 1);
    const double first = playAndListen(1);
    // The menu fades the music down; the next game at level 1 keeps the
    // band's tune and must bring it back up.
    ASSERT_EQ(throughTheMenus(startAtLevelOne), 1);
    const double second = playAndListen(1);
    ASSERT_EQ(throughTheMenus(throughAudio), 1);
    ASSERT_EQ(frontEnd.musicVolume, 15);
    const double third = playAndListen(1);

    // The tune at volume 50 is plainly heard; the faded player's rounds to silence.
    EXPECT_GT(first, 300.0);
    EXPECT_GT(second, 0.6 * first);
    EXPECT_LT(second, 1.6 * first);
    // Volume 15 against 50: about 0.3 of the loudness, well short of the same.
    EXPECT_GT(third, 0.15 * second);
    EXPECT_LT(third, 0.5 * second);
}

TEST_F(GameLoopTest, StartInTheBandAlreadyPlayingKeepsTheTuneAtTheChosenVolume)
{
    game.start(4);
    AL_DUH_PLAYER* player = g_musicPlayer;
    ASSERT_NE(player, nullptr);
    // As the main menu leaves it: nearly silent.
    al_duh_set_volume(player, 0.01f);
    frontEnd.musicVolume = 80;
    game.start(1);
    EXPECT_EQ(g_musicPlayer, player) << "the same band's tune plays on";
    EXPECT_EQ(frontEnd.musicPlayer, player);
    EXPECT_FLOAT_EQ(al_duh_get_volume(player), 80 * 0.01f);
}

TEST_F(GameLoopTest, AShotHitsInTheFrameItIsFiredAndItsEnemyDiesInTheNext)
{
    quietArena(SHIP_INVULNERABLE, 3);
    game.ship()->aim.set(1.0f, 0.0f);
    // The shot leaves at x = 1/15 and moves 1/30 in its first update: only
    // after that move does it reach the MiniCopter's box.
    Enemy* copter = addMiniCopter(0.19f, 0.0f);
    mouse_b = 1;
    game.playFrame();
    mouse_b = 0;

    ASSERT_EQ(game.ship()->projectiles.count, 1);
    EXPECT_EQ(game.ship()->projectiles.head->life, 0.0f);
    ASSERT_EQ(enemies.count, 1);
    EXPECT_EQ(enemies.head, copter);
    EXPECT_LE(copter->health, 0.0f);
    EXPECT_EQ(copter->lastHitter, game.ship());
    EXPECT_EQ(game.ship()->score, 0);
    EXPECT_EQ(world.countLiveEnemies(), 1);
    EXPECT_EQ(frame_script::flips(), 1);

    game.playFrame();
    EXPECT_EQ(enemies.count, 0);
    EXPECT_EQ(game.ship()->projectiles.count, 0);
    EXPECT_EQ(game.ship()->score, 50);
    EXPECT_EQ(floatingTexts.count, 1);
    EXPECT_EQ(world.countLiveEnemies(), 0);
    std::vector<const SAMPLE*> expected = {soundBank.plyshoot, soundBank.explode4};
    EXPECT_EQ(frame_script::played(), expected);
    EXPECT_EQ(frame_script::flips(), 2);
}

TEST_F(GameLoopTest, LevelTransitionsRunTheirScreensFadesAndMusic)
{
    struct Case {
        int completed;
        bool levelUp;
        int trackAfter;
        bool musicChanges;
        bool gameEnds;
    };
    const Case cases[] = {
        {1, false, 0, false, false},
        {3, true, 0, false, false},
        {9, true, 1, true, false},
        {48, true, 4, false, false},
        {50, false, 4, false, true},
    };
    const unsigned seed = seedOfferingExtraLifeFirst();
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.completed));
        frame_script::reset();
        stopMusic();
        game.start(c.completed);
        ASSERT_NE(g_musicPlayer, nullptr);
        // A volume no track starts with: kept only while the same player plays.
        AL_DUH_PLAYER* player = g_musicPlayer;
        al_duh_set_volume(player, 0.123f);
        // The level is complete as soon as its enemies are gone; a survivor
        // of our own shows whether the arena is spawned again.
        enemies.clearAll();
        pickups.spawn(PICKUP_SURVIVOR, Vec2().set(-1.1f, -0.9f), Vec2());
        Pickup* ourSurvivor = pickups.tail;

        struct Seen {
            int level, brightness, track;
        };
        std::vector<Seen> seen;
        frame_script::onFlip([&](int n) {
            seen.push_back({spawner.level, floorBrightness(), g_currentTrack});
            if (n == 1)
                std::srand(seed); // the level-up screen's offers come next
            // On the level-up screen: onto the top row, then click it.
            if (c.levelUp && n == 2)
                frame_script::setMickeys(0, -100);
            mouse_b = c.levelUp && n == 3 ? 1 : 0;
            // Once the next level is there, leave at the end of the transition.
            if (spawner.level == c.completed + 1 && !c.gameEnds)
                key[KEY_ESC] = 1;
            // A loop that runs on ends here, even the level-up screen, which ignores ESC.
            if (n > 400)
                throw std::runtime_error("the transition ran on");
        });
        game.playLevels();

        // The frame that found the level empty, the level-up screen (two
        // frames and its fade of 51), the fade out, then the fade in.
        const int levelUpFlips = c.levelUp ? 2 + 51 : 0;
        const int fadeInFlips = c.gameEnds ? 0 : 51;
        const int total = static_cast<int>(seen.size());
        EXPECT_EQ(total, 1 + levelUpFlips + 51 + fadeInFlips);
        EXPECT_EQ(frame_script::flips(), total);
        int firstOfNextLevel = 0;
        while (firstOfNextLevel < total && seen[firstOfNextLevel].level == c.completed)
            ++firstOfNextLevel;
        EXPECT_EQ(firstOfNextLevel, 1 + levelUpFlips + 51);
        EXPECT_EQ(spawner.level, c.completed + 1);
        EXPECT_EQ(game.ship()->lives, c.levelUp ? 4 : 3);

        // The fade out darkens the last picture; the fade in brings the new
        // level up from black.
        const int fadeOutStart = 1 + levelUpFlips;
        for (int i = fadeOutStart; i < fadeOutStart + 51 && i < total; ++i)
            EXPECT_LE(seen[i].brightness, seen[i - 1].brightness) << "fade out frame " << i - fadeOutStart;
        if (fadeOutStart + 50 < total) {
            EXPECT_LE(seen[fadeOutStart + 50].brightness, 24);
        }
        for (int i = firstOfNextLevel + 1; i < total; ++i)
            EXPECT_GE(seen[i].brightness, seen[i - 1].brightness) << "fade in frame " << i - firstOfNextLevel;
        if (!c.gameEnds && firstOfNextLevel < total) {
            EXPECT_LT(seen[firstOfNextLevel].brightness, 12);
            EXPECT_GT(seen[total - 1].brightness, 3 * seen[firstOfNextLevel].brightness + 40);
        }

        // The music changes after the fade in, and only for a new band.
        for (const Seen& s : seen)
            EXPECT_EQ(s.track, c.musicChanges ? c.trackAfter - 1 : c.trackAfter);
        EXPECT_EQ(g_currentTrack, c.trackAfter);
        EXPECT_EQ(frontEnd.musicPlayer, g_musicPlayer);
        ASSERT_NE(g_musicPlayer, nullptr);
        EXPECT_FLOAT_EQ(al_duh_get_volume(g_musicPlayer), c.musicChanges ? 0.5f : 0.123f);

        if (c.gameEnds) {
            // No level 51: the arena stays as level 50 left it.
            EXPECT_EQ(game.ship()->state, SHIP_GAME_OVER);
            EXPECT_EQ(pickups.tail, ourSurvivor);
            EXPECT_EQ(static_cast<int>(key[KEY_ESC]), 0);
        } else {
            EXPECT_GT(world.countLiveEnemies(), 0);
            EXPECT_NE(game.ship()->state, SHIP_GAME_OVER);
        }
    }
}

TEST_F(GameLoopTest, TheLastLifeStartsTheDeathAndTheGameEnds200FramesLater)
{
    // The same frame twice from the same seed: with a life to spare the hit
    // only makes the ship invulnerable; with the last life it starts the death.
    quietArena(SHIP_NORMAL, 2);
    addMiniCopter(0.01f, 0.0f);
    std::srand(7);
    game.playFrame();
    EXPECT_EQ(game.ship()->lives, 1);
    EXPECT_EQ(game.ship()->state, SHIP_INVULNERABLE);
    const int particlesWithoutDeath = worldParticles.count;

    quietArena(SHIP_NORMAL, 1);
    addMiniCopter(0.01f, 0.0f);
    std::srand(7);
    frame_script::reset();
    struct Seen {
        int state;
        float timer;
        int particles;
    };
    std::vector<Seen> seen;
    frame_script::onFlip([&](int n) {
        seen.push_back({game.ship()->state, game.ship()->stateTimer, worldParticles.count});
        if (n > 400)
            throw std::runtime_error("the death ran on");
    });
    game.playLevels();

    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(game.ship()->lives, 0);
    EXPECT_EQ(seen[0].state, SHIP_DYING);
    EXPECT_EQ(seen[0].timer, 40.0f);
    // Four explosions of eight particles each, on the death frame itself.
    EXPECT_EQ(seen[0].particles, particlesWithoutDeath + 4 * 8);
    // The ship's own update runs the 40 time units down; the frame after
    // the one that resets the timer is never played.
    ASSERT_EQ(seen.size(), 201u);
    for (size_t i = 1; i < 200; ++i)
        ASSERT_EQ(seen[i].state, SHIP_DYING) << "frame " << i;
    EXPECT_EQ(seen[200].state, SHIP_GAME_OVER);
    EXPECT_EQ(game.ship()->state, SHIP_GAME_OVER);
    EXPECT_EQ(spawner.level, 1) << "the MiniCopter keeps the level open";
}

TEST_F(GameLoopTest, EscEndsPlayAfterTheFrameAndPassesTheGameOverScreen)
{
    game.start(1);
    frame_script::onFlip([](int n) {
        if (n == 3)
            key[KEY_ESC] = 1;
        if (n > 100)
            throw std::runtime_error("ESC did not end the game");
    });
    game.playLevels();
    EXPECT_EQ(frame_script::flips(), 3);
    // Three steps of 0.2 from the new ship's 50 units of invulnerability.
    float timer = 50.0f;
    for (int i = 0; i < 3; ++i)
        timer -= GAME_STEP;
    EXPECT_EQ(game.ship()->stateTimer, timer);
    EXPECT_GT(world.countLiveEnemies(), 0);

    // ESC is still down: one picture, and the screen is left at once.
    game.gameOverScreen();
    EXPECT_EQ(frame_script::flips(), 4);
}

TEST_F(GameLoopTest, GameOverScreenWaitsForSpaceEnterEscOrTheLeftButton)
{
    struct Case {
        const char* name;
        int key;    // 0 for the left button
    };
    const Case cases[] = {{"space", KEY_SPACE}, {"enter", KEY_ENTER}, {"esc", KEY_ESC}, {"left button", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_script::reset();
        // Neither L nor the right button ends the wait.
        key[KEY_L] = 1;
        mouse_b = 2;
        std::atomic<bool> left{false};
        std::atomic<bool> leftEarly{false};
        std::thread hand([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            leftEarly = left.load();
            if (c.key)
                key[c.key] = 1;
            else
                mouse_b |= 1;
        });
        game.gameOverScreen();
        left = true;
        hand.join();
        EXPECT_FALSE(leftEarly);
        EXPECT_EQ(frame_script::flips(), 1);
    }
}

TEST_F(GameLoopTest, EnemiesChaseWhereTheShipIsInTheFrameTheyMove)
{
    // A chasing Zombie whose last target lies behind it, away from the ship:
    // the frame's targeting comes first, so its first step is toward the ship.
    quietArena(SHIP_INVULNERABLE, 3);
    enemies.spawn(ENEMY_ZOMBIE, Vec2().set(-0.5f, 0.0f), Vec2());
    Enemy* zombie = enemies.tail;
    zombie->state = 1;
    zombie->health = 100.0f;
    zombie->target.set(-1.2f, 0.0f);
    game.playFrame();
    EXPECT_GT(zombie->vel.x, 0.0f);
    EXPECT_EQ(zombie->target, game.ship()->pos);
}

TEST_F(GameLoopTest, AnExplosionStartsAgeingInTheFrameAfterItsEnemyDies)
{
    // The world's particles are updated before the enemies: the burst of an
    // enemy that dies in this frame's enemy walk is drawn as it was made.
    quietArena(SHIP_INVULNERABLE, 3);
    Enemy* copter = addMiniCopter(0.5f, 0.5f);
    copter->health = 0.0f;
    copter->lastHitter = game.ship();
    game.playFrame();
    ASSERT_EQ(enemies.count, 0);
    ASSERT_EQ(worldParticles.count, 8);
    for (Particle* p = worldParticles.head; p; p = p->next)
        EXPECT_EQ(p->life, 50.0f);
    game.playFrame();
    EXPECT_LT(worldParticles.head->life, 50.0f);
}

TEST_F(GameLoopTest, CollisionPassesRescueThenTurnThenHit)
{
    // On one line: the ship (its body box reaches 0.0675 to a Zombie's
    // middle), a survivor it touches, a Brain that touches the survivor but
    // not the ship, and a still shot of the ship's that would reach a Zombie
    // on the survivor but not the Brain.
    quietArena(SHIP_NORMAL, 3);
    PlayerShip* ship = game.ship();
    ship->projectiles.fire(PlayerShip::projectileRecord(ProjectileKind::Shot, 100.0f, Vec2(), Vec2(), 0.1f));
    Shot* shot = ship->projectiles.head;
    pickups.spawn(PICKUP_SURVIVOR, Vec2().set(0.0f, 0.06f), Vec2());
    Pickup* survivor = pickups.tail;
    enemies.spawn(ENEMY_BRAIN, Vec2().set(0.0f, 0.14f), Vec2());

    game.playFrame();

    // The craft rescues first, so the rescue scores and the Brain's touch
    // then takes the survivor for good.
    EXPECT_EQ(ship->score, 1000);
    EXPECT_EQ(survivor->state, SURVIVOR_COLLECTED);
    EXPECT_EQ(survivor->life, 0.0f);
    ASSERT_EQ(enemies.count, 2);
    EXPECT_EQ(enemies.tail->type, ENEMY_ZOMBIE);
    // The shots were tested before the Zombie rose; the ship's body after.
    EXPECT_GT(shot->life, 0.0f);
    EXPECT_EQ(enemies.tail->lastHitter, nullptr);
    EXPECT_EQ(ship->lives, 2);
    EXPECT_EQ(ship->state, SHIP_INVULNERABLE);

    game.playFrame();
    EXPECT_EQ(pickups.count, 0);
}

TEST_F(GameLoopTest, AVolleyPlaysOneShotSoundDronesPlayNoneAndARescuePlaysThePickupSound)
{
    quietArena(SHIP_INVULNERABLE, 3);
    PlayerShip* ship = game.ship();
    ship->weaponLevel = 3; // three shots a volley
    ship->aim.set(1.0f, 0.5f);
    // The drones that fire: missiles and shots.
    for (int32_t kind : {CRAFT_MISSILE_DRONE, CRAFT_SHOT_DRONE})
        squad.addCraft(Vec2().set(-0.3f, -0.3f), kind);
    // A survivor under the drones, so one of them rescues it.
    pickups.spawn(PICKUP_SURVIVOR, Vec2().set(-0.3f, -0.3f), Vec2());

    mouse_b = 1;
    game.playFrame();
    mouse_b = 0;

    EXPECT_EQ(ship->projectiles.count, 3);
    for (PlayerShip* drone = ship->next; drone; drone = drone->next)
        EXPECT_GT(drone->projectiles.count, 0) << "drone kind " << drone->kind;
    EXPECT_EQ(ship->score, 0);
    EXPECT_EQ(ship->next->score, 1000);
    std::vector<const SAMPLE*> expected = {soundBank.plyshoot, soundBank.pickup};
    EXPECT_EQ(frame_script::played(), expected);
}

} // namespace
