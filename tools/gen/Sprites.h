/*
 * Builds 256x256 sprite sheets: Sheet pastes each picture into a square grid cell numbered row by
 * row, and each free function returns one finished sheet.
 */
#pragma once

#include "Image.h"

#include <string>

// A 256x256 sheet of cells, every unused cell left transparent.
class Sheet {
public:
    explicit Sheet(int cellSize = 32) : cellSize_(cellSize), image_(256, 256) {}
    void put(int cell, const Image& picture)
    {
        int perRow = 256 / cellSize_;
        // With the default size of 32 there are 8 cells per row, so cell 10 lands at x 64, y 32.
        image_.paste(picture, (cell % perRow) * cellSize_, (cell / perRow) * cellSize_);
    }
    const Image& image() const { return image_; }

private:
    int cellSize_;
    Image image_;
};

Sheet playerSheet();
Sheet playerBulletSheet();
Sheet particleSheet();
Sheet enemyBulletSheet();
Sheet miniCopterSheet();
Sheet gruntSheet();
Sheet brainSheet();
Sheet zombieSheet();
Sheet mineSheet();
Sheet mineDropperSheet();
Sheet pinkySheet();
Sheet tankSheet();
Sheet turretSheet();
Sheet pickupSheet();
Sheet floorSheet();
