/*
 * Reads input files whole, under a size limit, and makes output directories; failures come back as
 * a reason that names the path. ReadInputFile and ReadInputText share one template, and both, like
 * InputExists, pass the path to LogInputPath before looking at the disk. While an InputReadLog
 * lives, activeLog points to it and it collects those paths.
 */
#include "tools/exchange/scene_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

void LogInputPath(const std::string& path);

namespace {

// Null means that no log is open and paths are not recorded.
InputReadLog* activeLog = nullptr;

bool Fail(std::string* reason, const std::string& path, const std::string& text) {
    *reason = path + ": " + text;
    return false;
}

// Reads straight into the container the caller keeps, so a file is held once.
template <typename Bytes>
bool ReadWhole(const std::string& path, Bytes* bytes, std::string* reason) {
    bytes->clear();
    // Logged before any check, so paths that turn out missing or unreadable are in the log too.
    LogInputPath(path);
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return Fail(reason, path, errno == ENOENT ? "no such file" : std::strerror(errno));
    }
    if (S_ISDIR(status.st_mode)) return Fail(reason, path, "is a directory");
    if (!S_ISREG(status.st_mode)) return Fail(reason, path, "is not a regular file");
    // Refused before the buffer is sized, so an oversized file costs no memory.
    if (status.st_size > LargestInputFile) {
        return Fail(reason, path, "is " + std::to_string(status.st_size) + " bytes; at most " +
                                      std::to_string(LargestInputFile) + " are read");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return Fail(reason, path, std::strerror(errno));
    bytes->resize(static_cast<size_t>(status.st_size));
    const size_t read = std::fread(bytes->data(), 1, bytes->size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A file that shrank after stat gives a short read without a stream error, hence both tests.
    // The buffer is emptied so that the caller gets no partial contents.
    if (failed || read != bytes->size()) {
        bytes->clear();
        return Fail(reason, path, "cannot be read whole");
    }
    return true;
}

}  // namespace

void LogInputPath(const std::string& path) {
    if (activeLog != nullptr) activeLog->paths_.push_back(path);
}

InputReadLog::InputReadLog() { activeLog = this; }
InputReadLog::~InputReadLog() { activeLog = nullptr; }

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
    return ReadWhole(path, bytes, reason);
}

bool ReadInputText(const std::string& path, std::string* text, std::string* reason) {
    return ReadWhole(path, text, reason);
}

bool InputExists(const std::string& path) {
    LogInputPath(path);
    struct stat status;
    // True for anything at the path, a directory included.
    return stat(path.c_str(), &status) == 0;
}

bool MakeOutputDirectory(const std::string& directory, std::string* reason) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // create_directories also returns false for a directory that already exists, so its result is
    // not used; the error code and the second look decide.
    if (error || !std::filesystem::is_directory(directory, error)) {
        *reason = "cannot make the directory \"" + directory + "\": " +
                  (error ? error.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}
