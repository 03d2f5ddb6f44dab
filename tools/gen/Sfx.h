#pragma once

#include <string>

// Writes the nine sound effects of sfx/ into the given folder.
bool writeSoundEffects(const std::string& sfxDir);
