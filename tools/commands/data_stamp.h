#pragma once
// The stamp the writing commands (make, import, export) leave beside the files
// they wrote, so that a later run (and the build's data step) can tell a file
// still as the tool wrote it from one a user has edited since.
//
// The file, ".made-by-demo-assets", is text, one line a file after a first line
// that names the command:
//   demo-assets make
//   palette.bin 768 5c4f0e1a3b2d6e7f
// name, size in bytes, and the 64-bit FNV-1a digest of the bytes in 16
// lower-case hex digits. Lines that do not read so are ignored: a stamp that
// cannot be read only makes every file count as a user's.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/atomic_file.h"

constexpr const char* StampFile = ".made-by-demo-assets";

struct StampEntry {
    std::string name;  // without its directory
    uint64_t size;
    uint64_t digest;
};

// The stamp's first line for a command: "demo-assets make".
std::string StampHeading(const char* command);

uint64_t Digest(const std::vector<uint8_t>& bytes);

// The stamp's contents for files, named by what follows their last '/'.
std::vector<uint8_t> EncodeStamp(const std::vector<FileContents>& files, const char* command);

// The entries of the stamp at path when its first line is one of headings;
// none when it is missing, unreadable or another command's.
std::vector<StampEntry> ReadStamp(const std::string& path,
                                  const std::vector<std::string>& headings);

// The names of the files already in place that files would change and that
// are not as the stamp says the tool left them: a user's (the stamp's own file
// is never one). The files in place
// are read a block at a time, however large.
std::vector<std::string> UsersFiles(const std::vector<FileContents>& files,
                                    const std::vector<StampEntry>& stamp);

// Writes files and, after them, the stamp for command into directory as one
// set (tools/commands/file_set_swap.h). Unless force, the files in place are
// checked while the folder is locked: when a user's are among them
// (UsersFiles, against a stamp whose heading is one of trusted), nothing is
// written and the reason is refusal(their names).
bool WriteStampedSet(const std::string& directory, std::vector<FileContents> files,
                     const char* command, const std::vector<std::string>& trusted, bool force,
                     const std::function<std::string(const std::vector<std::string>&)>& refusal,
                     std::string* reason);

// "a, b" for the names.
std::string NameList(const std::vector<std::string>& names);

// The refusal of export and import: `scene.tmx in "OUT" differs from what
// demo-assets last wrote there; nothing written (--force replaces it)`.
std::function<std::string(const std::vector<std::string>&)> EditedFilesRefusal(
    const std::string& directory);
