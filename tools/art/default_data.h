#pragma once
// The default data set that `demo-assets make` writes: our own palette, tiles,
// map, two sprites and the ten-frame animation.

#include <string>
#include <vector>

#include "assets/atomic_file.h"

// The six files of the default data set, each named under directory, byte for
// byte the same on every run.
std::vector<FileContents> DefaultDataFiles(const std::string& directory);

// Creates directory (and its parents) when missing. False with the reason when
// it cannot be made or something else of that name is in the way.
bool MakeDataDirectory(const char* directory, std::string* reason);

// Writes the six files into directory (created if missing) as one set,
// replacing whatever is there. False with the reason when they cannot be
// written; the files already there are then as they were.
bool MakeDefaultData(const char* directory, std::string* reason);
