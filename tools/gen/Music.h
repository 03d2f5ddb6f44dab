#pragma once

#include <string>

// Composes and writes the five level-band tunes of Music/.
bool writeMusic(const std::string& musicDir);
