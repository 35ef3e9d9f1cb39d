// The set written on Windows, which offers no exchange of two folders' names:
// every file is written whole beside its target, then all are renamed in
// (WriteFileSet), so only a kill between those renames could leave a mix. The
// lock is a file of the target opened for this writer alone.

#include <windows.h>

#include "tools/commands/file_set_swap.h"

namespace {

// Closed, and so deleted, when the writer ends however it ends.
class FolderLock {
public:
    explicit FolderLock(const std::string& directory)
        : handle_(CreateFileA((directory + "\\.demo-assets.lock").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr)) {}
    ~FolderLock() {
        if (held()) CloseHandle(handle_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

}  // namespace

bool ReplaceFileSet(const std::string& directory, const std::vector<FileContents>& files,
                    const std::function<bool(std::string* reason)>& mayReplace,
                    std::string* reason) {
    const FolderLock lock(directory);
    if (!lock.held()) {
        *reason = "\"" + directory + "\" is being written by another demo-assets; nothing written";
        return false;
    }
    if (!mayReplace(reason)) return false;
    return WriteFileSet(files, reason);
}
