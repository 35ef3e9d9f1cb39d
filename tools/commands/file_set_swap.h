#pragma once
// Replacing a set of files in a folder as one: a reader of the folder sees the
// old set or the new one, never some of each, and one writer at a time.
//
// The new set is written and synced into a folder of its own beside the
// target, ".NAME.new-PID-XXXXXX", which also receives a hard link of every
// other file of the target; the two folders then exchange names in one step
// (renameat2 with RENAME_EXCHANGE), and the old folder goes, after whatever in
// it is not a file of either set (subfolders, files made meanwhile) has been
// moved into the new one. Where the file system refuses the exchange, the old
// folder is renamed aside (".NAME.old-PID-XXXXXX") and the new one renamed in:
// a reader then may find no folder for that moment, but still never a mix.
// A target that is a mount point, or whose parent folder the user may not
// write, cannot be swapped: its files are written beside their targets and
// renamed in one by one after all are whole (WriteFileSet), so only a kill
// between those renames could leave a mix there.
//
// The target is locked (flock) while it is written: a second writer is refused
// at once. SIGINT and SIGTERM are held back from the exchange until the old
// folder is gone; before it, the new folder's files are among the paths an
// interrupt removes (assets/atomic_file.h). Folders of a writer that was
// killed beyond catching are cleared by the next writer of the target: a new
// folder is dropped (its user files are links of the target's, or moved
// back), an old folder renamed aside is moved back into the target.

#include <functional>
#include <string>
#include <vector>

#include "assets/atomic_file.h"

// Writes files (each path directory + "/" + name) into directory, which
// exists, as one set. mayReplace runs while the lock is held, before anything
// is written; when it returns false (with its reason) nothing is. Reasons are
// one line: `"OUT" is being written by another demo-assets; nothing written`,
// `cannot write "OUT/map.bin": No space left on device`.
bool ReplaceFileSet(const std::string& directory, const std::vector<FileContents>& files,
                    const std::function<bool(std::string* reason)>& mayReplace,
                    std::string* reason);
