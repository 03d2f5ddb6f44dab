#pragma once

class World;
class SpriteSheet;
class FloatingTextList;

// Draws one whole picture of the arena into the back buffer: the tiled
// floor, enemies, world particles, survivors, crafts, then the score and
// lives of the player ship and the floating texts on top. Changes no game
// state.
void drawScene(World* world, SpriteSheet* background, FloatingTextList* texts);

// The floor tile is cell 0 of the background sheet, drawn 0.2 x 0.15 world
// units. Columns run from x -1.25 and rows from y -1.0, so the tiles reach
// half a tile past the field's left and bottom edges and cover the whole
// visible field: the buffer need never be cleared during play.
void drawFloor(SpriteSheet* background);
