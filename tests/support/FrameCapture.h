#pragma once

#include <vector>

// The whole back buffer of the test window, RGBA rows bottom-up.
std::vector<unsigned char> readWholeFrame();
// Pixels that differ between two frames read by readWholeFrame.
int differentPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);
