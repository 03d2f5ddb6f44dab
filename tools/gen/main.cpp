// Writes every file the game loads: pictures, sounds, music and fonts.
//
//   draxelon-data RUN_DIR FONT_FILE DAT_TOOL WORK_DIR
//
// RUN_DIR receives Art/, sfx/, Music/ and resources/; WORK_DIR holds the
// intermediate font pictures handed to the dat tool.
#include "Art.h"
#include "Fonts.h"
#include "Music.h"
#include "Sfx.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

static bool makeDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "cannot create %s\n", path.c_str());
    return false;
}

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s RUN_DIR FONT_FILE DAT_TOOL WORK_DIR\n", argv[0]);
        return 2;
    }
    const std::string run = argv[1];
    const std::string font = argv[2];
    const std::string dat = argv[3];
    const std::string work = argv[4];
    for (const std::string& dir : {run, run + "/Art", run + "/sfx", run + "/Music", run + "/resources", work})
        if (!makeDirectory(dir))
            return 1;
    if (!writeArt(run + "/Art", font))
        return 1;
    if (!writeSoundEffects(run + "/sfx"))
        return 1;
    if (!writeMusic(run + "/Music"))
        return 1;
    if (!writeFonts(run + "/resources", work, font, dat))
        return 1;
    return 0;
}
