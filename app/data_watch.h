#pragma once
// The data set's directory, watched between frames with the system's change
// notifications. A change is reported once the directory has then been quiet
// for DataQuietMilliseconds, so that a save still being written (or a set of
// files replaced one by one) is read whole.

#include <cstdint>
#include <string>

constexpr int64_t DataQuietMilliseconds = 150;

// Watches directory (empty: the current directory). A directory that cannot
// be watched is left unwatched: the data set still reloads on F5.
void StartDataWatch(const std::string& directory);
void StopDataWatch();

// Looks without waiting; true once for each change that has settled, when the
// directory's path is watched anew. A path whose folder is missing at that
// moment is tried again every quiet time until it can be watched, which
// counts as a change. Called once per pass of the shell's loop; allocates
// nothing until a change settles.
bool DataChangeSettled();

// The shell's wait while no frames run: as WaitMessage, and also until the
// directory changes, or a change already seen settles.
void WaitForMessageOrDataChange();
