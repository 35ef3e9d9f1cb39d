#pragma once
// What the commands tell of the paths they are given before they use them.

#include <string>

// True when directory could be made the current directory (it exists, is a
// directory and may be searched); else false with the reason, in the words of
// chdir's error: `cannot enter "data": No such file or directory`.
bool CanEnterDirectory(const char* directory, std::string* reason);

// path itself when absolute, else path under the current directory: the form
// the commands' messages name the files they write in.
std::string AbsolutePath(const char* path);

// The file's own name, after the last separator of the system's paths.
std::string FileNameOf(const std::string& path);
