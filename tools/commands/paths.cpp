/*
 * Checks and completes the paths given to the commands by asking the system at the time of the
 * call, without changing the current directory.
 */
#include "tools/commands/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

std::string CurrentDirectory() {
    // Starts at 4096 bytes and doubles while getcwd answers ERANGE, so a longer path gets 8192,
    // then 16384. Another error gives an empty string.
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

bool CanEnterDirectory(const char* directory, std::string* reason) {
    // chdir's own checks, in its order: the path resolves, names a directory,
    // and the directory may be searched.
    struct stat status;
    int error = 0;
    if (stat(directory, &status) != 0) {
        // errno is kept at once, before building the message can change it.
        error = errno;
    } else if (!S_ISDIR(status.st_mode)) {
        error = ENOTDIR;
    } else if (access(directory, X_OK) != 0) {
        error = errno;
    }
    if (error == 0) return true;
    *reason = std::string("cannot enter \"") + directory + "\": " + std::strerror(error);
    return false;
}

std::string AbsolutePath(const char* path) {
    if (std::filesystem::path(path).is_absolute()) return path;
    return CurrentDirectory() + "/" + path;
}

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}
