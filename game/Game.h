#pragma once

class Collisions;
class EnemyManager;
class FloatingTextList;
class FrontEnd;
class ParticleSystem;
class PickupManager;
class PlayerShip;
class PlayerSquad;
class SpriteSheet;
class WaveSpawner;
class World;

// One displayed frame is one simulation step of this many time units.
const float GAME_STEP = 0.2f;

// The objects gameMain owns, as a game uses them, and the game's own loops:
// the per-frame loop, the level transitions with their fades, the death
// sequence and the game-over screen.
struct Game {
    SpriteSheet* fadeSheet;
    FloatingTextList* texts;
    PlayerSquad* squad;
    SpriteSheet* background;
    ParticleSystem* particles;
    EnemyManager* enemies;
    Collisions* collisions;
    PickupManager* pickups;
    World* world;
    WaveSpawner* spawner;
    FrontEnd* frontEnd;
    SpriteSheet* gameOverSheet;

    // The player ship is always the first craft of the squad.
    PlayerShip* ship() const;

    // A new game from the level the main menu chose: a new player ship, the
    // chosen difficulty, the level, and its music at the chosen volume.
    void start(int level);
    // Frames until ESC is held at a frame's end or the ship reaches its final state.
    void playLevels();
    // One frame: music, targeting, updates, collisions, the death check, the
    // picture and the flip. The level-complete check and the end test follow
    // it in playLevels.
    void playFrame();
    // The two halves of a frame: its logic (music, targeting, updates,
    // collisions, the death check) and its picture (the scene, the level
    // number, the flip).
    void stepFrame();
    void drawFrame();
    // After a level is complete: the level-up screen every third level, a fade
    // out, then the next level faded in, or the end of the game after level 50.
    void levelTransition();
    // Starts the death sequence on the frame the last life goes; ends the game
    // when the ship's own update has reset its timer above 40.
    void deathCheck();
    // Darkens whatever the back buffer holds over 51 frames.
    void fadeOut();
    // Shows the level from black over 51 frames, without running it.
    void fadeIn();
    // Shows the game-over picture and waits for SPACE, ENTER, ESC or the left button.
    void gameOverScreen();
    // Starts the level's band at the chosen music volume when the band
    // changes; within a band the music plays on as it is.
    void startMusicForLevel(int level);
    // The music volume chosen in the audio screen, 1.0 at 100.
    float musicVolume() const;
};
