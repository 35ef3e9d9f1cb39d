#include "tools/commands/file_set_swap.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>

#include "assets/data_set_files.h"
#include "tools/commands/data_stamp.h"
#include "tools/commands/paths.h"

namespace {

// The exchange's flags as the kernel defines them; the call is made through
// syscall so that no particular C library is needed for it.
constexpr unsigned ExchangeNames = 1u << 1;  // RENAME_EXCHANGE
constexpr unsigned KeepExisting = 1u << 0;   // RENAME_NOREPLACE

bool RenameWithFlags(const std::string& from, const std::string& to, unsigned flags) {
#ifdef SYS_renameat2
    return syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
#else
    (void)from;
    (void)to;
    (void)flags;
    errno = ENOSYS;
    return false;
#endif
}

// Moves from over to only when to is free: the kernel's own refusal where it
// has one, else a check just before the rename (the folder is locked).
bool MoveIfFree(const std::string& from, const std::string& to) {
    if (RenameWithFlags(from, to, KeepExisting)) return true;
    if (errno == EEXIST) return false;
    struct stat existing;
    if (lstat(to.c_str(), &existing) == 0) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
    return names;
}

void SyncDirectory(const std::string& directory) {
    const int descriptor = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// The owner's process id when name is ".BASE.KIND-PID-XXXXXX", else 0.
long FolderOwner(const std::string& name, const std::string& base, const char* kind) {
    const std::string prefix = "." + base + "." + kind + "-";
    if (name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() - dash - 1 != 6) return 0;
    long pid = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') return 0;
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid;
}

bool ProcessIsGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Empties the folder `from` into `into` and removes it: an entry named in drop,
// or a link of the very file `into` holds under that name, goes; anything else
// is moved into `into` unless that name is taken there, and then stays (with
// the folder). True when the folder is gone.
bool Retire(const std::string& from, const std::string& into, const std::set<std::string>& drop) {
    for (const std::string& name : Entries(from)) {
        const std::string path = from + "/" + name;
        const std::string there = into + "/" + name;
        struct stat mine;
        struct stat theirs;
        if (lstat(path.c_str(), &mine) != 0) continue;
        const bool plain = S_ISREG(mine.st_mode) || S_ISLNK(mine.st_mode);
        const bool sameFile = lstat(there.c_str(), &theirs) == 0 && theirs.st_dev == mine.st_dev &&
                              theirs.st_ino == mine.st_ino;
        if (plain && (drop.count(name) != 0 || sameFile)) {
            unlink(path.c_str());
        } else {
            MoveIfFree(path, there);
        }
    }
    return rmdir(from.c_str()) == 0;
}

// Clears what writers killed beyond catching left beside target.
void ClearInterruptedWrites(const std::string& parent, const std::string& target,
                            const std::set<std::string>& ours) {
    const std::string base = FileNameOf(target);
    for (const std::string& name : Entries(parent)) {
        const long fresh = FolderOwner(name, base, "new");
        const long aside = FolderOwner(name, base, "old");
        const long owner = fresh != 0 ? fresh : aside;
        if (owner == 0 || !ProcessIsGone(owner)) continue;
        struct stat status;
        const std::string path = parent + "/" + name;
        if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;
        // A new folder's set files are a set never swapped in, or the old set
        // swapped out. An old folder renamed aside holds the set in force
        // when the writer died before renaming the new one in, which left the
        // target absent (and made again empty since).
        const bool inForce = aside != 0 && Entries(target).empty();
        Retire(path, target, inForce ? std::set<std::string>{} : ours);
    }
}

// Holds SIGINT and SIGTERM back while it lives.
class HeldSignals {
public:
    HeldSignals() {
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGINT);
        sigaddset(&held, SIGTERM);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~HeldSignals() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t saved_;
};

// An exclusive flock on a folder, taken without waiting.
class FolderLock {
public:
    ~FolderLock() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    // False with errno when the folder cannot be opened, or EWOULDBLOCK when
    // another process holds it. The lock is on the folder's inode, so it is
    // taken again when the name came to stand for another folder meanwhile.
    bool Take(const std::string& folder) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (descriptor < 0) return false;
            if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
                const int error = errno;
                close(descriptor);
                errno = error;
                return false;
            }
            struct stat held;
            struct stat named;
            if (fstat(descriptor, &held) == 0 && stat(folder.c_str(), &named) == 0 &&
                held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
                descriptor_ = descriptor;
                return true;
            }
            close(descriptor);
        }
        errno = EWOULDBLOCK;
        return false;
    }

private:
    int descriptor_ = -1;
};

// One file of the new set, written whole and synced into the new folder.
bool WriteStaged(const std::string& path, const std::vector<uint8_t>& bytes, int* error) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) {
        *error = errno;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            *error = wrote < 0 ? errno : EIO;
            close(descriptor);
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    if (fsync(descriptor) != 0 || close(descriptor) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// The new folder while it is being filled: every path in it held for removal
// on an interrupt, and removed with the folder unless Keep is called.
class NewFolder {
public:
    ~NewFolder() {
        if (kept_) return;
        for (const auto& [path, slot] : files_) {
            unlink(path.c_str());
            ReleaseHeld(slot);
        }
        if (!path_.empty()) rmdir(path_.c_str());
        ReleaseHeld(slot_);
    }
    // Held before it exists, as its files are, so that an interrupt at any
    // moment finds it among the held paths.
    bool Make(const std::string& parent, const std::string& base) {
        static const char letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device seed;
        std::mt19937 pick(seed());
        std::uniform_int_distribution<size_t> letter(0, sizeof letters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string path = parent + "/." + base + ".new-" + std::to_string(getpid()) + "-";
            for (int i = 0; i < 6; ++i) path += letters[letter(pick)];
            const int slot = HoldForRemoval(path, true);
            if (mkdir(path.c_str(), 0700) == 0) {
                path_ = path;
                slot_ = slot;
                return true;
            }
            const int error = errno;
            ReleaseHeld(slot);
            if (error != EEXIST) {
                errno = error;
                return false;
            }
        }
        errno = EEXIST;
        return false;
    }
    const std::string& Path() const { return path_; }
    std::string Add(const std::string& name) {
        const std::string path = path_ + "/" + name;
        files_.push_back({path, HoldForRemoval(path, false)});
        return path;
    }
    // The folder is the target's now (or its old contents are): nothing of it
    // is removed on an interrupt or by this object.
    void Keep() {
        kept_ = true;
        for (const auto& file : files_) ReleaseHeld(file.second);
        ReleaseHeld(slot_);
    }

private:
    std::string path_;
    int slot_ = -1;
    std::vector<std::pair<std::string, int>> files_;
    bool kept_ = false;
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool ReplaceFileSet(const std::string& directory, const std::vector<FileContents>& files,
                    const std::function<bool(std::string* reason)>& mayReplace,
                    std::string* reason) {
    const auto fail = [&](const std::string& what, int error) {
        *reason = what + ": " + std::strerror(error);
        return false;
    };
    // The folder itself, not a link to it: the exchange must move the folder.
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr) {
        return fail("cannot write into " + Quoted(directory), errno);
    }
    const std::string target = resolved;
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos || target == "/") {
        *reason = "cannot write the set into " + Quoted(directory) + ": it has no parent folder";
        return false;
    }
    const std::string parent = slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = target.substr(slash + 1);

    FolderLock lock;
    if (!lock.Take(target)) {
        if (errno == EWOULDBLOCK) {
            *reason = Quoted(directory) +
                      " is being written by another demo-assets; nothing written";
            return false;
        }
        return fail("cannot lock " + Quoted(directory), errno);
    }
    std::set<std::string> names;
    for (const FileContents& file : files) names.insert(FileNameOf(file.path));
    std::set<std::string> ours = names;
    for (const char* name : DataSetFileNames) ours.insert(name);
    ours.insert(StampFile);
    ClearInterruptedWrites(parent, target, ours);
    RemoveStaleTemporaries(target);  // else carried into the new folder with the user's files
    if (!mayReplace(reason)) return false;

    // A folder that is a mount point of its own, or whose parent the user may
    // not write, cannot be swapped: there the files are renamed in one by one
    // once all are written (WriteFileSet), still under the lock.
    struct stat parentStatus;
    struct stat targetStatus;
    if (stat(parent.c_str(), &parentStatus) != 0 || stat(target.c_str(), &targetStatus) != 0) {
        return fail("cannot write into " + Quoted(directory), errno);
    }
    if (parentStatus.st_dev != targetStatus.st_dev || access(parent.c_str(), W_OK) != 0) {
        return WriteFileSet(files, reason);
    }
    NewFolder fresh;
    if (!fresh.Make(parent, base)) return fail("cannot write into " + Quoted(directory), errno);
    FolderLock freshLock;  // the new folder becomes the target: it is locked before
    if (!freshLock.Take(fresh.Path())) return fail("cannot lock " + Quoted(directory), errno);
    chmod(fresh.Path().c_str(), targetStatus.st_mode & 07777);
    for (const FileContents& file : files) {
        int error = 0;
        if (!WriteStaged(fresh.Add(FileNameOf(file.path)), file.bytes, &error)) {
            return fail("cannot write " + Quoted(file.path), error);
        }
    }

    const HeldSignals held;
    // The other files are linked in; folders, and files the system will not
    // link (another user's, under protected hard links), are moved after.
    for (const std::string& name : Entries(target)) {
        if (names.count(name) != 0) continue;
        struct stat status;
        if (lstat((target + "/" + name).c_str(), &status) != 0) continue;
        if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) continue;
        const std::string link = fresh.Add(name);
        linkat(AT_FDCWD, (target + "/" + name).c_str(), AT_FDCWD, link.c_str(), 0);
    }
    SyncDirectory(fresh.Path());

    std::string retired;
    if (RenameWithFlags(fresh.Path(), target, ExchangeNames)) {
        retired = fresh.Path();
    } else if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
        // No exchange on this file system: the old folder aside, the new one in.
        std::string aside = parent + "/." + base + ".old-" + std::to_string(getpid()) + "-XXXXXX";
        std::vector<char> name(aside.begin(), aside.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            return fail("cannot write into " + Quoted(directory), errno);
        }
        aside = name.data();
        if (std::rename(target.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            rmdir(aside.c_str());
            return fail("cannot replace " + Quoted(directory), error);
        }
        if (std::rename(fresh.Path().c_str(), target.c_str()) != 0) {
            const int error = errno;
            std::rename(aside.c_str(), target.c_str());
            return fail("cannot replace " + Quoted(directory), error);
        }
        retired = aside;
    } else {
        return fail("cannot replace " + Quoted(directory), errno);
    }
    fresh.Keep();
    SyncDirectory(parent);
    if (!Retire(retired, target, names)) {
        std::fprintf(stderr,
                     "demo-assets: warning: kept %s: it holds what could not be moved into %s\n",
                     Quoted(retired).c_str(), Quoted(directory).c_str());
    }
    SyncDirectory(target);
    return true;
}
