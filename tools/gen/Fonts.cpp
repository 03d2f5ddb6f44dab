/*
 * Renders printable ASCII from one font file into the grabber's import pictures and packs them
 * into res.dat with an external tool. makeSheet opens the face, renderGlyphs turns each character
 * into a coverage grid one line tall, and glyphSheet lays the grids out in yellow-bordered boxes
 * before writing a bitmap. writeFonts builds the HUD and menu sheets in that order and only then
 * runs the tool through run, which waits for it and checks its exit status.
 */
#include "Fonts.h"

#include "Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

// Passed to the child so the tool runs with this process's environment.
extern char** environ;

namespace {

// Characters 32 to 126, 95 glyphs, which at 16 per row give six rows, the last holding 15.
const int FIRST_CHAR = 32;
const int LAST_CHAR = 126;
const int GLYPHS_PER_ROW = 16;
const Rgb BORDER = {255, 255, 0};

struct Glyph {
    int width = 0;
    std::vector<uint8_t> coverage;  // width x lineHeight
};

// Renders printable ASCII at one pixel size: every glyph as tall as the line,
// as wide as its advance, white anti-aliased ink on black.
bool renderGlyphs(FT_Face face, int pixelSize, std::vector<Glyph>& glyphs, int& lineHeight)
{
    if (FT_Set_Pixel_Sizes(face, 0, pixelSize) != 0)
        return false;
    // Metrics are 26.6 fixed point; adding 63 before the shift rounds up, so 1000 becomes 16 px.
    int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    int descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    lineHeight = ascender + descender;
    glyphs.clear();
    for (int c = FIRST_CHAR; c <= LAST_CHAR; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        Glyph glyph;
        // The advance is rounded to nearest by adding 32, with a floor of 1 so that every glyph
        // still gets a box.
        glyph.width = std::max(1, static_cast<int>((slot->advance.x + 32) >> 6));
        glyph.coverage.assign(static_cast<size_t>(glyph.width) * lineHeight, 0);
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // Rows are placed from the ascender down by bitmap_top; any that fall outside the line
            // are dropped.
            int y = ascender - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= lineHeight)
                continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // Ink that spills past the advance is pulled in rather than lost.
                int x = std::min(glyph.width - 1, std::max(0, slot->bitmap_left + static_cast<int>(col)));
                uint8_t v = bitmap.buffer[row * bitmap.pitch + col];
                uint8_t& cell = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
                // Columns clamped to the edge can land on one cell, so the strongest ink is kept.
                cell = std::max(cell, v);
            }
        }
        glyphs.push_back(std::move(glyph));
    }
    return true;
}

// The grabber's import picture: each glyph boxed by a one-pixel yellow
// border, boxes one pixel apart, one blank line between rows of boxes.
Image glyphSheet(const std::vector<Glyph>& glyphs, int lineHeight)
{
    // Rows round up: 95 glyphs give 6.
    int rows = (static_cast<int>(glyphs.size()) + GLYPHS_PER_ROW - 1) / GLYPHS_PER_ROW;
    int width = 1;
    for (int row = 0; row < rows; ++row) {
        int w = 0;
        for (int i = row * GLYPHS_PER_ROW; i < std::min<int>(glyphs.size(), (row + 1) * GLYPHS_PER_ROW); ++i)
            w += glyphs[i].width + 3;
        width = std::max(width, w);
    }
    // Top and bottom borders plus one blank line below each row.
    int rowPitch = lineHeight + 3;
    Image sheet(width, rows * rowPitch, Rgb{0, 0, 0});
    for (size_t i = 0; i < glyphs.size(); ++i) {
        int row = static_cast<int>(i) / GLYPHS_PER_ROW;
        int x = 0;
        // The box's left edge is the sum of the earlier boxes in the same row.
        for (size_t j = row * GLYPHS_PER_ROW; j < i; ++j)
            x += glyphs[j].width + 3;
        int y = row * rowPitch;
        const Glyph& glyph = glyphs[i];
        // The box is width + 2 by lineHeight + 2, and the ink is drawn one pixel in from its
        // top-left corner.
        for (int bx = 0; bx < glyph.width + 2; ++bx) {
            sheet.at(x + bx, y) = BORDER;
            sheet.at(x + bx, y + lineHeight + 1) = BORDER;
        }
        for (int by = 0; by < lineHeight + 2; ++by) {
            sheet.at(x, y + by) = BORDER;
            sheet.at(x + glyph.width + 1, y + by) = BORDER;
        }
        for (int gy = 0; gy < lineHeight; ++gy) {
            for (int gx = 0; gx < glyph.width; ++gx) {
                uint8_t v = glyph.coverage[static_cast<size_t>(gy) * glyph.width + gx];
                sheet.at(x + 1 + gx, y + 1 + gy) = Rgb{v, v, v};
            }
        }
    }
    return sheet;
}

// argv points into args, which outlives the spawn; posix_spawn does not search PATH, so args[0]
// must be a path to the program. Success needs a normal exit with status 0.
bool run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The face is released before the render result is checked, so it is freed on both paths.
bool makeSheet(FT_Library library, const std::string& fontPath, int pixelSize, const std::string& out)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "cannot open font %s\n", fontPath.c_str());
        return false;
    }
    std::vector<Glyph> glyphs;
    int lineHeight = 0;
    bool ok = renderGlyphs(face, pixelSize, glyphs, lineHeight);
    FT_Done_Face(face);
    if (!ok) {
        std::fprintf(stderr, "cannot render %s at %d px\n", fontPath.c_str(), pixelSize);
        return false;
    }
    return glyphSheet(glyphs, lineHeight).writeBmp(out);
}

}  // namespace

// Pixel sizes chosen for the layouts: the HUD text "Level : 50" must stay
// within 145 font pixels, menu rows within 60 pixels of height.
const int HUD_PIXEL_SIZE = 23;
const int MENU_PIXEL_SIZE = 40;

bool writeFonts(const std::string& resourcesDir, const std::string& workDir, const std::string& fontPath,
                const std::string& datTool)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    // Names that also sort into the right order, should the order be lost.
    const std::string hud = workDir + "/HUD_FONT.bmp";
    const std::string menu = workDir + "/MENU_FONT.bmp";
    // && skips the menu sheet once the HUD sheet fails.
    bool ok = makeSheet(library, fontPath, HUD_PIXEL_SIZE, hud) && makeSheet(library, fontPath, MENU_PIXEL_SIZE, menu);
    FT_Done_FreeType(library);
    if (!ok)
        return false;
    const std::string datafile = resourcesDir + "/res.dat";
    // Any old datafile is removed so the tool starts from an empty file; a missing file is not an
    // error here.
    std::remove(datafile.c_str());
    // No sorting, no compression, no grabber properties (they hold dates).
    if (!run({datTool, "-a", "-t", "FONT", "-n0", "-c0", "-s1", datafile, hud, menu})) {
        std::fprintf(stderr, "%s failed to build %s\n", datTool.c_str(), datafile.c_str());
        return false;
    }
    return true;
}
