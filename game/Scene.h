#pragma once

class World;
class SpriteSheet;
class FloatingTextList;

// Draws one whole picture of the arena into the back buffer: the tiled
// floor, enemies, world particles, survivors, crafts, then the score and
// lives of the player ship and the floating texts on top. Changes no game
// state.
void drawScene(World* world, SpriteSheet* background, FloatingTextList* texts);
