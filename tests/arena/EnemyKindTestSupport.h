#pragma once

// What the tests of the mine, tank and turret families share: the real game
// data, a real enemy manager with its services, a craft to credit kills to,
// and a way to see which sound ids were played.

#include "arena/Enemy.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PlayerShip.h"
#include "frame/SoundBank.h"
#include "frame/Text.h"
#include "support/Display.h"
#include "support/Fixtures.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace enemykind {

inline Vec2 at(float x, float y)
{
    return Vec2().set(x, y);
}

// Direction of a velocity in degrees, 0 to 360, in double precision.
inline double headingOf(const Vec2& v)
{
    double a = std::atan2(static_cast<double>(v.y), static_cast<double>(v.x)) * 180.0 / M_PI;
    return a < 0.0 ? a + 360.0 : a;
}

// Difference of two angles in degrees, folded into -180..180.
inline double angleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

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
// exist and Allegro can say which sample each one plays. The route is read
// from $HOME/.asoundrc when the sound is installed.
inline bool installSoundWithVoices()
{
    if (digi_driver && digi_driver->id == DIGI_ALSA)
        return true;
    static TempDir dir;
    std::string home = dir.makeDir("home");
    std::ofstream(home + "/.asoundrc") << "pcm.!default {\n"
                                          "    type plug\n"
                                          "    slave { pcm \"null\" format S16_LE }\n"
                                          "}\n";
    remove_sound();
    // ALSA keeps the configuration it read before; drop it so the route counts.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD)) {
        using FreeConfig = int (*)();
        if (auto freeConfig = reinterpret_cast<FreeConfig>(dlsym(alsa, "snd_config_update_free_global")))
            freeConfig();
        dlclose(alsa);
    }
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    int installed = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    return installed == 0 && digi_driver && digi_driver->id == DIGI_ALSA;
}

// An enemy manager on the real data with its services, a craft that scores
// the kills, and a sound bank whose samples are long silences: every play
// stays on its voice until the test looks, and each id's sample can be told
// apart from the others.
class EnemyKindTest : public testing::Test {
protected:
    void SetUp() override
    {
        startTestDisplay();
        cd = std::make_unique<ScopedChdir>(DRAXELON_RUN_DIR);
        ASSERT_TRUE(installSoundWithVoices()) << "no sound driver with voices";
        sounds = std::make_unique<SoundBank>();
        SAMPLE** slots[] = {&sounds->explode1, &sounds->explode2, &sounds->explode3, &sounds->explode4,
                            &sounds->plyshoot, &sounds->missile,  &sounds->pickup,   &sounds->eshoot,
                            &sounds->laser};
        for (SAMPLE** slot : slots) {
            if (*slot)
                destroy_sample(*slot);
            *slot = create_sample(8, 0, 11025, 11025 * 60);
        }
        particles = std::make_unique<ParticleSystem>();
        texts = std::make_unique<FloatingTextList>(nullptr);
        enemies = std::make_unique<EnemyManager>(particles.get(), texts.get(), sounds.get());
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
        texts.reset();
        particles.reset();
        sounds.reset();
        cd.reset();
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
        for (int voice = 0; voice < 256; ++voice) {
            SAMPLE* s = voice_check(voice);
            for (const auto& b : bank) {
                if (s && s == b.sample)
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

    std::unique_ptr<ScopedChdir> cd;
    std::unique_ptr<SoundBank> sounds;
    std::unique_ptr<ParticleSystem> particles;
    std::unique_ptr<FloatingTextList> texts;
    std::unique_ptr<EnemyManager> enemies;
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
