#include "assets/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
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
#include <direct.h>
#include <io.h>
#include <process.h>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dirent.h>
#include <signal.h>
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

long ProcessId() { return _getpid(); }
void RemoveFileNow(const char* path) { _unlink(path); }
void RemoveDirectoryNow(const char* path) { _rmdir(path); }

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

long ProcessId() { return static_cast<long>(getpid()); }
void RemoveFileNow(const char* path) { unlink(path); }
void RemoveDirectoryNow(const char* path) { rmdir(path); }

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

// The temporary's name, ".map.bin.tmp-PID-" and six letters or digits beside
// "DIR/map.bin", differs from call to call and run to run; a name that is
// taken is tried again with the next.
constexpr int TemporaryAttempts = 100;
constexpr const char* TemporaryMark = ".tmp-";
constexpr size_t SuffixLength = 6;

std::string RandomSuffix(uint64_t* state) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // splitmix64: each call a new, well-mixed value.
    uint64_t z = (*state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    std::string suffix(SuffixLength, 'a');
    for (char& c : suffix) {
        c = letters[z % (sizeof letters - 1)];
        z /= sizeof letters - 1;
    }
    return suffix;
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
bool IsSuffixCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The writer's process id when name is a temporary's (".NAME.tmp-PID-SUFFIX"),
// else 0.
long TemporaryOwner(const std::string& name) {
    const size_t mark = name.rfind(TemporaryMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) return 0;
    size_t at = mark + std::string(TemporaryMark).size();
    long pid = 0;
    const size_t digits = at;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at - digits < 10) {
        pid = pid * 10 + (name[at++] - '0');
    }
    if (at == digits || at >= name.size() || name[at] != '-') return 0;
    if (name.size() - at - 1 != SuffixLength) return 0;
    for (size_t i = at + 1; i < name.size(); ++i) {
        if (!IsSuffixCharacter(name[i])) return 0;
    }
    return pid;
}
#endif

// The held paths: a slot is Free, Filling (its owner is writing the path) or
// Held (the handler may remove it).
constexpr int HeldSlots = 64;
constexpr size_t HeldPathBytes = 4096;
enum SlotState : int { Free, Filling, Held };
struct HeldPath {
    std::atomic<int> state{Free};
    bool isDirectory = false;
    char path[HeldPathBytes];
};
HeldPath heldPaths[HeldSlots];

}  // namespace

int HoldForRemoval(const std::string& path, bool isDirectory) {
    if (path.size() >= HeldPathBytes) return -1;
    for (int slot = 0; slot < HeldSlots; ++slot) {
        int expected = Free;
        if (!heldPaths[slot].state.compare_exchange_strong(expected, Filling)) continue;
        std::memcpy(heldPaths[slot].path, path.c_str(), path.size() + 1);
        heldPaths[slot].isDirectory = isDirectory;
        heldPaths[slot].state.store(Held);
        return slot;
    }
    return -1;
}

void ReleaseHeld(int slot) {
    if (slot >= 0 && slot < HeldSlots) heldPaths[slot].state.store(Free);
}

void RemoveHeldPaths() {
    for (const bool directories : {false, true}) {
        for (HeldPath& held : heldPaths) {
            if (held.state.load() != Held || held.isDirectory != directories) continue;
            if (directories) {
                RemoveDirectoryNow(held.path);
            } else {
                RemoveFileNow(held.path);
            }
        }
    }
}

std::string TemporaryPathFor(const std::string& target, const std::string& suffix) {
    const size_t slash = target.find_last_of(Separators);
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + name + TemporaryMark + std::to_string(ProcessId()) + "-" + suffix;
}

void RemoveStaleTemporaries(const std::string& directory) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
    (void)directory;
#else
    DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr) return;
    const std::string prefix = directory.empty() ? "" : directory + "/";
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        const long owner = TemporaryOwner(name);
        if (owner <= 0 || owner == ProcessId()) continue;
        // kill with no signal only asks whether the process exists.
        if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        struct stat status;
        const std::string path = prefix + name;
        if (lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) unlink(path.c_str());
    }
    closedir(listing);
#endif
}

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
    const size_t slash = target.find_last_of(Separators);
    RemoveStaleTemporaries(slash == std::string::npos ? "" : target.substr(0, slash));
    int descriptor = -1;
    std::string temporary;
    for (int attempt = 0; attempt < TemporaryAttempts && descriptor < 0; ++attempt) {
        temporary = TemporaryPathFor(target, RandomSuffix(&state));
        // Held before it exists, so that no moment has it on the disk unheld.
        held_ = HoldForRemoval(temporary, false);
        descriptor = CreateNew(temporary);
        if (descriptor < 0) {
            const int error = errno;
            ReleaseHeld(held_);
            held_ = -1;
            if (error != EEXIST) return Fail(reason, error);
        }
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
    ReleaseHeld(held_);
    held_ = -1;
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
    ReleaseHeld(held_);
    held_ = -1;
    return true;
}

void AtomicFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) std::remove(temporary_.c_str());
    temporary_.clear();
    ReleaseHeld(held_);
    held_ = -1;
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
