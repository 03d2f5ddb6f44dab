#pragma once

#include <string>

// Renders the HUD and menu fonts from a TrueType file into glyph sheets in
// workDir and builds resourcesDir/res.dat from them with the Allegro dat tool:
// object 0 the HUD font, object 1 the menu font.
bool writeFonts(const std::string& resourcesDir, const std::string& workDir, const std::string& fontPath,
                const std::string& datTool);
