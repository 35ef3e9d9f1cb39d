#include "tools/working_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

bool EnterDirectory(const char* directory, std::string* previous, std::string* reason) {
    *previous = CurrentDirectory();
    if (previous->empty()) {
        *reason = std::string("cannot tell the current directory: ") + std::strerror(errno);
        return false;
    }
    if (chdir(directory) != 0) {
        *reason = std::string("cannot enter \"") + directory + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

void LeaveDirectory(const std::string& previous) {
    // The directory was current a moment ago; if it has gone there is nowhere
    // better to be, and the paths the commands still use are absolute.
    if (chdir(previous.c_str()) != 0) return;
}

std::string AbsolutePath(const char* path) {
    if (path[0] == '/') return path;
    return CurrentDirectory() + "/" + path;
}
