/*
 * Helpers for the data tests: paths under the run folder, a file read whole into bytes, and a
 * picture read through Allegro's load_bitmap into 0xRRGGBB pixels.
 */
#include "DataFiles.h"

#include <allegro.h>

#include <fstream>
#include <iterator>

std::string runPath(const std::string& relative) { return std::string(DRAXELON_RUN_DIR) + "/" + relative; }

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool loadPicture(const std::string& path, Picture& picture)
{
    BITMAP* bitmap = load_bitmap(path.c_str(), nullptr);
    if (!bitmap)
        return false;
    int depth = bitmap_color_depth(bitmap);
    picture.w = bitmap->w;
    picture.h = bitmap->h;
    picture.pixels.resize(static_cast<size_t>(picture.w) * picture.h);
    for (int y = 0; y < picture.h; ++y) {
        for (int x = 0; x < picture.w; ++x) {
            int c = getpixel(bitmap, x, y);
            // Each pixel is split with the bitmap's own depth, so a pure red pixel packs as
            // 0xFF0000 at any depth; the bitmap is freed once copied.
            picture.pixels[static_cast<size_t>(y) * picture.w + x] =
                (getr_depth(depth, c) << 16) | (getg_depth(depth, c) << 8) | getb_depth(depth, c);
        }
    }
    destroy_bitmap(bitmap);
    return true;
}
