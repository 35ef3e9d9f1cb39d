#include "assets/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr mode_t NewFileMode = 0666;  // before the umask, as fopen creates files

mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// ".map.bin.XXXXXX" beside "DIR/map.bin".
std::string TemporaryPattern(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return directory + "." + name + ".XXXXXX";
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
    std::string pattern = TemporaryPattern(target);
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0) return Fail(reason, errno);
    temporary_ = pattern;
    if (fchmod(descriptor, NewFileMode & ~CurrentUmask()) != 0) {
        const int error = errno;
        close(descriptor);
        return Fail(reason, error);
    }
    stream_ = fdopen(descriptor, "wb");
    if (stream_ == nullptr) {
        const int error = errno;
        close(descriptor);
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
    const bool synced = flushed && fsync(fileno(stream_)) == 0;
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
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(reason, errno);
    temporary_.clear();
    return true;
}

bool AtomicFile::CommitIfAbsent(std::string* reason, bool* alreadyThere) {
    if (alreadyThere) *alreadyThere = false;
    if (stream_ != nullptr && !Finish(reason)) return false;
    if (temporary_.empty()) return Fail(reason, ENOENT);
    if (link(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        if (alreadyThere) *alreadyThere = error == EEXIST;
        return Fail(reason, error);
    }
    Discard();
    return true;
}

void AtomicFile::Discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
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
