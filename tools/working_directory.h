#pragma once
// The programs read their data from the current directory, so the commands
// that load a data set step into its directory for the load and back after.

#include <string>

// Makes directory current; *previous receives the directory to come back to.
// False with the reason when either cannot be done.
bool EnterDirectory(const char* directory, std::string* previous, std::string* reason);

// Makes previous current again.
void LeaveDirectory(const std::string& previous);

// path itself when absolute, else path under the current directory.
std::string AbsolutePath(const char* path);
