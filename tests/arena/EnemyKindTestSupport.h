#pragma once

// What the tests of the mine, tank and turret families share: the real game
// data, a real enemy manager with its services, a craft to credit kills to,
// and a way to see which sound ids were played.

#include "ArenaTestSupport.h"
#include "support/SoundRoute.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace enemykind {

using arenatest::angleDiff;
using arenatest::at;
using arenatest::headingOf;

// The number of updates of 0.2 after which a countdown from `start` has
// dropped below 0: the game's timer rule in single precision.
inline int updatesToExpire(float start)
{
    int n = 0;
    float t = start;
    do {
        t -= 0.2f;
        ++n;
    } while (!(t < 0.0f));
    return n;
}

// Sound through Allegro's ALSA driver into ALSA's null device, so that voices
// exist and Allegro can say which sample each one plays.
inline bool installSoundWithVoices()
{
    if (digi_driver && digi_driver->id == DIGI_ALSA)
        return true;
    static TempDir dir;
    return installSoundThroughAlsa(dir.makeDir("home"), alsaRouteToNull());
}

// An enemy manager on the real data with its services, a craft that scores
// the kills, and a sound bank whose samples are long silences: every play
// stays on its voice until the test looks, and each id's sample can be told
// apart from the others.
class EnemyKindTest : public arenatest::EnemyWorldTest {
protected:
    void SetUp() override
    {
        startTestDisplay();
        cd = std::make_unique<ScopedChdir>(DRAXELON_RUN_DIR);
        ASSERT_TRUE(installSoundWithVoices()) << "no sound driver with voices";
        makeWorld();
        SAMPLE** slots[] = {&sounds->explode1, &sounds->explode2, &sounds->explode3, &sounds->explode4,
                            &sounds->plyshoot, &sounds->missile,  &sounds->pickup,   &sounds->eshoot,
                            &sounds->laser};
        for (SAMPLE** slot : slots) {
            if (*slot)
                destroy_sample(*slot);
            *slot = create_sample(8, 0, 11025, 11025 * 60);
        }
        hitter = std::make_unique<PlayerShip>();
        for (int i = 0; i < KEY_MAX; ++i)
            key[i] = 0;
    }

    void TearDown() override
    {
        if (enemies)
            enemies->clearAll();
        stopSounds();
        enemies.reset();
        hitter.reset();
        arenatest::EnemyWorldTest::TearDown();
        key[KEY_SPACE] = 0;
    }

    // Makes one enemy through the factory, as the level script does.
    Enemy* spawn(int32_t type, Vec2 pos, Vec2 vel = Vec2(), int32_t difficulty = DIFFICULTY_EASY)
    {
        enemies->difficulty = difficulty;
        enemies->spawn(type, pos, vel);
        return enemies->tail;
    }

    // One game frame of the enemies.
    void frame(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            enemies->updateAll(0.2f);
    }

    std::vector<Enemy*> ofType(int32_t type) const
    {
        std::vector<Enemy*> found;
        for (Enemy* e = enemies->head; e; e = e->next) {
            if (e->type == type)
                found.push_back(e);
        }
        return found;
    }

    // A full hit by the test craft: the enemy dies in the next walk.
    void shootDown(Enemy* e)
    {
        e->lastHitter = hitter.get();
        e->takeDamage(e->health);
    }

    // The sound ids whose samples are playing now, one entry per voice.
    std::vector<int> soundsPlaying() const
    {
        std::vector<int> ids;
        const struct {
            SAMPLE* sample;
            int id;
        } bank[] = {{sounds->explode1, SOUND_EXPLODE1}, {sounds->explode2, SOUND_EXPLODE2},
                    {sounds->explode3, SOUND_EXPLODE3}, {sounds->explode4, SOUND_EXPLODE4},
                    {sounds->eshoot, SOUND_ESHOOT},     {sounds->laser, SOUND_LASER},
                    {sounds->plyshoot, SOUND_PLYSHOOT}, {sounds->missile, SOUND_MISSILE},
                    {sounds->pickup, SOUND_PICKUP}};
        for (SAMPLE* s : playingSamples()) {
            for (const auto& b : bank) {
                if (s == b.sample)
                    ids.push_back(b.id);
            }
        }
        return ids;
    }

    void stopSounds()
    {
        if (!sounds)
            return;
        for (SAMPLE* s : {sounds->explode1, sounds->explode2, sounds->explode3, sounds->explode4, sounds->eshoot,
                          sounds->laser, sounds->plyshoot, sounds->missile, sounds->pickup}) {
            if (s)
                stop_sample(s);
        }
    }

    std::unique_ptr<PlayerShip> hitter;
};

// The requests of a queue, copied out in queue order.
struct Queued {
    int32_t type;
    Vec2 pos;
    Vec2 vel;
};

inline std::vector<Queued> queued(const SpawnRequestList& queue)
{
    std::vector<Queued> out;
    for (SpawnRequest* r = queue.head; r; r = r->next)
        out.push_back(Queued{r->type, r->pos, r->vel});
    return out;
}

} // namespace enemykind
