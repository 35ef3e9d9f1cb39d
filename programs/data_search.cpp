/*
 * Looks for the set by asking stat for each of its file names in a directory, and tries the
 * candidate places in order until one answers.
 */
#include "programs/data_search.h"

#include <sys/stat.h>

#include "assets/data_set_files.h"

bool HoldsDataSet(const std::string& directory) {
    // Without this, an empty place would become "/" and the root directory would be searched.
    if (directory.empty()) return false;
    const char last = directory.back();
    const std::string folder = last == '/' || last == '\\' ? directory : directory + "/";
    for (const char* name : DataSetFileNames) {
        struct stat found {};
        if (stat((folder + name).c_str(), &found) == 0 && S_ISREG(found.st_mode)) return true;
    }
    return false;
}

std::string FindDataDirectory(const DataPlaces& places) {
    for (const std::string* place : {&places.current, &places.besideProgram, &places.installed})
        if (HoldsDataSet(*place)) return *place;
    return places.current;
}

std::string FolderOf(const std::string& programPath) {
    const size_t separator = programPath.find_last_of("/\\");
    // The + 1 keeps the separator: "/opt/demo" gives "/opt/".
    return separator == std::string::npos ? std::string() : programPath.substr(0, separator + 1);
}
