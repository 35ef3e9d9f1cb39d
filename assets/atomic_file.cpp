#include "assets/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

// The few calls that differ: Windows (the mingw-w64 build) has no fsync or
// link, and its rename refuses an existing target, so there the system's own
// calls give the replacing rename and the rename that refuses an existing
// name.
#ifdef _WIN32
#include <io.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32

constexpr const char* Separators = "/\\";

// Created new and exclusively, read and write for the user.
int CreateNew(const std::string& path) {
    return _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}

void CloseDescriptor(int descriptor) { _close(descriptor); }

bool SyncToDisk(int descriptor) { return _commit(descriptor) == 0; }

int ErrnoOfLastError() {
    switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    default: return EIO;
    }
}

// False with errno set.
bool ReplaceTarget(const std::string& temporary, const std::string& target) {
    if (MoveFileExA(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = ErrnoOfLastError();
    return false;
}

// Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name, atomically.
bool MoveIfAbsent(const std::string& temporary, const std::string& target) {
    if (MoveFileExA(temporary.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
    errno = ErrnoOfLastError();
    return false;
}

#else

constexpr const char* Separators = "/";

// Created new and exclusively with the permissions a new file of the user's
// gets: the system applies the umask to 0666, as fopen's files have.
int CreateNew(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void CloseDescriptor(int descriptor) { close(descriptor); }

bool SyncToDisk(int descriptor) { return fsync(descriptor) == 0; }

bool ReplaceTarget(const std::string& temporary, const std::string& target) {
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

// A hard link refuses an existing name, even against another program racing
// for it; the temporary's own name then goes. A file system without hard
// links (FAT, the browser's) gets the check and the rename, which only
// another program racing for the name could slip between.
bool MoveIfAbsent(const std::string& temporary, const std::string& target) {
    if (link(temporary.c_str(), target.c_str()) == 0) {
        unlink(temporary.c_str());
        return true;
    }
    if (errno != EPERM && errno != EMLINK && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    struct stat existing;
    if (lstat(target.c_str(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(temporary.c_str(), target.c_str()) == 0;
}

#endif

// The temporary's name, ".map.bin." and six letters or digits beside
// "DIR/map.bin", differs from call to call and run to run; a name that is
// taken is tried again with the next.
constexpr int TemporaryAttempts = 100;

std::string TemporaryName(const std::string& target, uint64_t* state) {
    const size_t slash = target.find_last_of(Separators);
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // splitmix64: each call a new, well-mixed value.
    uint64_t z = (*state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    std::string suffix(6, 'a');
    for (char& c : suffix) {
        c = letters[z % (sizeof letters - 1)];
        z /= sizeof letters - 1;
    }
    return directory + "." + name + "." + suffix;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(std::string* reason, int error) {
    if (reason != nullptr) {
        *reason = "cannot write \"" + target_ +
                  "\": " + (error != 0 ? std::strerror(error) : "the write was cut short");
    }
    Discard();
    return false;
}

bool AtomicFile::Open(const std::string& target, std::string* reason) {
    Discard();
    target_ = target;
    // A directory or device of that name would only refuse the rename at the end.
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        return Fail(reason, S_ISDIR(existing.st_mode) ? EISDIR : EEXIST);
    }
    // The clock and this object's address start the names apart in each run
    // and each writer.
    uint64_t state = static_cast<uint64_t>(
                         std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     reinterpret_cast<uintptr_t>(this);
    int descriptor = -1;
    std::string temporary;
    for (int attempt = 0; attempt < TemporaryAttempts && descriptor < 0; ++attempt) {
        temporary = TemporaryName(target, &state);
        descriptor = CreateNew(temporary);
        if (descriptor < 0 && errno != EEXIST) return Fail(reason, errno);
    }
    if (descriptor < 0) return Fail(reason, EEXIST);
    temporary_ = temporary;
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        const int error = errno;
        CloseDescriptor(descriptor);
        return Fail(reason, error);
    }
    return true;
}

bool AtomicFile::Write(const void* bytes, size_t size, std::string* reason) {
    if (stream_ == nullptr) return Fail(reason, EBADF);
    errno = 0;
    if (size > 0 && std::fwrite(bytes, 1, size, stream_) != size) return Fail(reason, errno);
    return true;
}

bool AtomicFile::Finish(std::string* reason) {
    if (stream_ == nullptr) return Fail(reason, EBADF);
    errno = 0;
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    int error = errno;
    // The data must be on the disk before the rename makes it the target, or a
    // crash could leave an empty file under the target's name.
    const bool synced = flushed && SyncToDisk(fileno(stream_));
    if (flushed && !synced) error = errno;
    const bool closed = std::fclose(stream_) == 0;
    if (flushed && synced && !closed) error = errno;
    stream_ = nullptr;
    if (!flushed || !synced || !closed) return Fail(reason, error);
    return true;
}

bool AtomicFile::Commit(std::string* reason) {
    if (stream_ != nullptr && !Finish(reason)) return false;
    if (temporary_.empty()) return Fail(reason, ENOENT);
    if (!ReplaceTarget(temporary_, target_)) return Fail(reason, errno);
    temporary_.clear();
    return true;
}

bool AtomicFile::CommitIfAbsent(std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    if (stream_ != nullptr && !Finish(reason)) return false;
    if (temporary_.empty()) return Fail(reason, ENOENT);
    if (!MoveIfAbsent(temporary_, target_)) {
        const int error = errno;
        if (alreadyThere) *alreadyThere = error == EEXIST;
        return Fail(reason, error);
    }
    temporary_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* reason) {
    AtomicFile file;
    return file.Open(path, reason) && file.Write(bytes, size, reason) && file.Commit(reason);
}

bool WriteFileSet(const std::vector<FileContents>& files, std::string* reason) {
    std::vector<std::unique_ptr<AtomicFile>> staged;
    staged.reserve(files.size());
    for (const FileContents& contents : files) {
        staged.push_back(std::make_unique<AtomicFile>());
        AtomicFile& file = *staged.back();
        if (!file.Open(contents.path, reason) ||
            !file.Write(contents.bytes.data(), contents.bytes.size(), reason) ||
            !file.Finish(reason)) {
            return false;  // the destructors remove every temporary made so far
        }
    }
    for (const std::unique_ptr<AtomicFile>& file : staged) {
        if (!file->Commit(reason)) return false;
    }
    return true;
}
