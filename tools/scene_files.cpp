/*
 * Reads whole input files up to a size limit and writes output files so that the target name
 * changes only when its new contents are complete. ReadInputText builds on ReadInputFile, and
 * WriteOutputFile sends its bytes through WriteAll to a temporary file and then renames it.
 * Failures come back as false with a reason that names the path.
 */
#include "tools/scene_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Returns false so that a caller can set the reason and leave in one statement.
bool Fail(std::string* reason, const std::string& path, const std::string& text) {
    *reason = path + ": " + text;
    return false;
}

bool WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A call
    // interrupted by a signal is tried again, and a result of 0 counts as failure, since repeating
    // it might never end.
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
    bytes->clear();
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return Fail(reason, path, errno == ENOENT ? "no such file" : std::strerror(errno));
    }
    // The kind is checked before the file is opened, because opening a named pipe would wait for a
    // writer.
    if (S_ISDIR(status.st_mode)) return Fail(reason, path, "is a directory");
    if (!S_ISREG(status.st_mode)) return Fail(reason, path, "is not a regular file");
    // Checked before the resize below, so a huge file costs no memory.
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
    // A file that became shorter after stat is refused, and no partial contents are left in
    // *bytes. An empty file passes, with 0 equal to 0.
    if (failed || read != bytes->size()) {
        bytes->clear();
        return Fail(reason, path, "cannot be read whole");
    }
    return true;
}

bool ReadInputText(const std::string& path, std::string* text, std::string* reason) {
    std::vector<uint8_t> bytes;
    // On failure *text keeps what it had.
    if (!ReadInputFile(path, &bytes, reason)) return false;
    text->assign(bytes.begin(), bytes.end());
    return true;
}

// True for a directory as well as for a file.
bool InputExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

bool MakeOutputDirectory(const std::string& directory, std::string* reason) {
    std::error_code error;
    // Makes missing parents too, and an existing directory is no error.
    std::filesystem::create_directories(directory, error);
    if (error || !std::filesystem::is_directory(directory, error)) {
        *reason = "cannot make the directory \"" + directory + "\": " +
                  (error ? error.message() : std::string("a file of that name is in the way"));
        return false;
    }
    return true;
}

bool WriteOutputFile(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string* reason) {
    // The temporary file stands beside the target, which keeps the rename within one directory.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        *reason = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
    }
    // mkstemp creates the file readable by its owner alone, so the usual permissions are set here.
    const bool written = WriteAll(descriptor, bytes) && fchmod(descriptor, 0644) == 0;
    // Saved because close may change errno before the reason is composed.
    const int writeError = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = !written ? writeError : errno;
        std::remove(temporary.c_str());
        *reason = "cannot write \"" + path + "\": " + std::strerror(error);
        return false;
    }
    return true;
}
