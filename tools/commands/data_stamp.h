#pragma once
// The stamp `demo-assets make` leaves beside the files it wrote, so that a
// later make (and the build's data step) can tell a file still as make wrote
// it from one a user has edited since.
//
// The file, ".made-by-demo-assets", is text, one line a file after a first line
// that names it:
//   demo-assets make
//   palette.bin 768 5c4f0e1a3b2d6e7f
// name, size in bytes, and the 64-bit FNV-1a digest of the bytes in 16
// lower-case hex digits. Lines that do not read so are ignored: a stamp that
// cannot be read only makes every file count as a user's.

#include <cstdint>
#include <string>
#include <vector>

#include "assets/atomic_file.h"

constexpr const char* StampFile = ".made-by-demo-assets";

struct StampEntry {
    std::string name;  // without its directory
    uint64_t size;
    uint64_t digest;
};

uint64_t Digest(const std::vector<uint8_t>& bytes);

// The stamp's contents for files, named by what follows their last '/'.
std::vector<uint8_t> EncodeStamp(const std::vector<FileContents>& files);

// The entries of the stamp at path; none when it is missing or unreadable.
std::vector<StampEntry> ReadStamp(const std::string& path);

// True when the stamp lists name with exactly these bytes.
bool StampHolds(const std::vector<StampEntry>& stamp, const std::string& name,
                const std::vector<uint8_t>& bytes);
