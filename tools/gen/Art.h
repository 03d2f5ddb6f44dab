#pragma once

#include <string>

// Writes every picture of Art/ into the given folder. The font file supplies
// the lettering of the title pictures. Returns false on a write failure.
bool writeArt(const std::string& artDir, const std::string& titleFontPath);
