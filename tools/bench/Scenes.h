#pragma once

#include "arena/Collisions.h"
#include "arena/EnemyManager.h"
#include "arena/ParticleSystem.h"
#include "arena/PickupManager.h"
#include "arena/PlayerSquad.h"
#include "arena/WaveSpawner.h"
#include "arena/World.h"
#include "frame/SoundBank.h"
#include "frame/SpriteSheet.h"
#include "frame/Text.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"

#include <vector>

// Every object of a running game, built in the game's own order from the
// data in the working folder, with the fonts made at start-up.
struct GameObjects {
    SpriteSheet fadeSheet;
    SoundBank soundBank;
    FloatingTextList floatingTexts;
    PlayerSquad squad{&soundBank};
    SpriteSheet background;
    ParticleSystem worldParticles;
    EnemyManager enemies{&worldParticles, &floatingTexts, &soundBank};
    Collisions collisions;
    PickupManager pickups{&worldParticles, &floatingTexts, &soundBank};
    World world;
    WaveSpawner spawner{&world};
    FrontEnd frontEnd{&soundBank};
    SpriteSheet gameOverSheet;
    Game game{};

    GameObjects();
    GameObjects(const GameObjects&) = delete;
    GameObjects& operator=(const GameObjects&) = delete;

    // Every sheet the scenes draw from, the crafts' shot sheets included.
    std::vector<SpriteSheet*> sheets();
};

// A game scene on a fixed seed: the ship fires without a pause and never runs
// out of lives. The dense one adds weapon level 4 and six drones, and keeps
// at least 80 enemies and the world's particles at their cap.
struct PlayScene {
    const char* name;
    unsigned seed;
    int difficulty;
    int level;
    bool dense;
};
extern const PlayScene PLAY_SCENES[3]; // level 1, level 46 on hard, dense

// Starts the scene's game; then call keepSceneGoing before every step.
void startScene(GameObjects& g, const PlayScene& scene);
void keepSceneGoing(GameObjects& g, const PlayScene& scene);
