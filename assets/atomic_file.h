#pragma once
// Every file the tool writes, and the frames the programs save, go through here, so that each is whole or
// absent: the bytes go to a temporary file beside the target (".NAME.XXXXXX"
// in the same directory, hence on the same file system), which is flushed to
// the disk and only then renamed over the target. On any failure the temporary
// is removed and an earlier file of that name is left as it was.
//
// Reasons are one line: `cannot write "DIR/map.bin": No space left on device`.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class AtomicFile {
public:
    AtomicFile() = default;
    // Removes the temporary unless Commit renamed it.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary for target, with the permissions a new file of the
    // user's gets. Opening before the work is how a caller learns early that the
    // directory is missing or not writable.
    bool Open(const std::string& target, std::string* reason);

    bool Write(const void* bytes, size_t size, std::string* reason);

    // Flushes and syncs the temporary to the disk and closes it; a write error
    // that the stream held back is reported here.
    bool Finish(std::string* reason);

    // Renames the finished temporary over the target.
    bool Commit(std::string* reason);

    // Gives the finished temporary the target's name only if no file has it
    // (a hard link, or on Windows a move, either of which refuses an existing
    // name; the temporary then goes):
    // for names chosen to be new, even against another program racing for
    // them. *alreadyThere (when given) says the name was taken.
    bool CommitIfAbsent(std::string* reason, bool* alreadyThere = nullptr);

    // Removes the temporary now.
    void Discard();

    const std::string& Target() const { return target_; }

private:
    bool Fail(std::string* reason, int error);

    std::string target_;
    std::string temporary_;  // empty when there is none to remove
    int held_ = -1;          // temporary_'s slot among the held paths
    std::FILE* stream_ = nullptr;
};

// Paths that an interrupted process removes on its way out: a fixed table, so
// that a signal handler can walk it without allocating. HoldForRemoval gives
// the slot, or -1 when the table is full or the path too long (the path then
// is only removed by its owner, or swept as stale later).
int HoldForRemoval(const std::string& path, bool isDirectory);
void ReleaseHeld(int slot);
// Async-signal-safe: removes every held file, then every held (by then empty)
// directory.
void RemoveHeldPaths();

// The name of a temporary of this process for target, with suffix (six
// letters or digits) at its end: ".NAME.tmp-PID-SUFFIX" beside NAME.
std::string TemporaryPathFor(const std::string& target, const std::string& suffix);

// Removes from directory the temporaries (names as TemporaryPathFor makes
// them) whose process no longer exists. Where the system cannot tell that
// (Windows, the browser), nothing is removed.
void RemoveStaleTemporaries(const std::string& directory);

// One file's name and its whole contents.
struct FileContents {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Writes one file whole or not at all.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size, std::string* reason);

// Writes a set of files as one: every temporary is written and synced before
// the first rename, so a full disk or any other write error leaves every
// earlier file as it was. Only a rename failing part way (which the file system
// gives no cause for once the temporaries exist) could leave a mixed set.
bool WriteFileSet(const std::vector<FileContents>& files, std::string* reason);
