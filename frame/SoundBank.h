#pragma once

struct SAMPLE;

// Sound ids: each fixes a sample and its volume.
enum SoundId {
    SOUND_EXPLODE1 = 1,
    SOUND_EXPLODE2 = 2,
    SOUND_EXPLODE3 = 3,
    SOUND_EXPLODE4 = 4,
    SOUND_MISSILE = 5,
    SOUND_PLYSHOOT = 6,
    SOUND_PICKUP = 7,
    SOUND_EXPLODE4_LOUD = 8,
    SOUND_ESHOOT = 9,
    SOUND_LASER = 10,
};

// The nine samples of ./sfx/, loaded once and played by id.
class SoundBank {
public:
    SAMPLE* explode1 = nullptr;
    SAMPLE* explode2 = nullptr;
    SAMPLE* explode3 = nullptr;
    SAMPLE* explode4 = nullptr;
    SAMPLE* plyshoot = nullptr;
    SAMPLE* missile = nullptr;
    SAMPLE* eshoot = nullptr;
    SAMPLE* laser = nullptr;
    SAMPLE* pickup = nullptr;

    SoundBank();
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    void play(int id);
};
