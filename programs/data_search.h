#pragma once
// Where a program finds its data set when --data does not say: the current
// directory when it holds the set, else data/ beside the program, else the
// directory an installation puts the default set in. Plain C++ over the C
// library's stat, the same on every platform.

#include <string>

struct DataPlaces {
    std::string current;        // the current directory
    std::string besideProgram;  // data/ in the program's folder; empty when unknown
    std::string installed;      // the installed set's directory; empty where there is none
};

// Whether directory holds a file of the set: a directory holding any of the
// six is the user's, and a file missing from it is named there.
bool HoldsDataSet(const std::string& directory);

// The first place in the order above that holds the set; the current
// directory when none does, so that the missing file is named there.
std::string FindDataDirectory(const DataPlaces& places);

// The program's folder from its full path (either separator), with the
// separator it uses at the end; empty when the path names no folder.
std::string FolderOf(const std::string& programPath);
