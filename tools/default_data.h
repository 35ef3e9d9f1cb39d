#pragma once
// The default data set that `demo-assets make` writes: our own palette, tiles,
// map, two sprites and the ten-frame animation.

#include <string>

// Writes the six files of the default data set into directory (created if missing), byte for
// byte the same on every run. False with the reason when a file cannot be written.
bool MakeDefaultData(const char* directory, std::string* reason);
