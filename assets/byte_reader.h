#pragma once
// The one bounds-checked reader of bytes under all our file formats.
//
// A ByteReader reads little-endian fields front to back from an open file or
// from a buffer in memory. It knows from the start how many bytes the source
// holds, so a decoder can ask (Announce) whether the file holds what its header
// announces before it allocates anything.
//
// Failures are sticky: the first one stores its reason and every later read
// yields zeros and changes nothing, so a decoder may read a run of fields and
// look at `failed` once. No read ever goes outside the source or the caller's
// buffer.
//
// Reasons are worded to follow the file's name on one line:
//   no such file in /home/ann/demo (make one with: demo-assets make DIR)
//   is a directory
//   cannot be read: Permission denied
//   file ends after 1204 of 38404 bytes
//
// Running out of memory is no reason of a file's: AllocateBlock ends the
// program through the one path of base/out_of_memory.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct ByteReader {
    std::FILE* file;       // the source when reading a file, else null
    const uint8_t* bytes;  // the source when reading memory
    int64_t size;          // bytes the source holds
    int64_t position;      // bytes consumed so far, from the start of the source
    bool failed;
    std::string* reason;  // receives the first failure's reason; may be null
};

// Opens fileName for binary reading. False (with the reason, and no file left
// open) when it is missing, a directory, not a regular file, or unreadable.
bool OpenFileReader(ByteReader* reader, const char* fileName, std::string* reason);

// A reader over size bytes at bytes; it borrows them.
ByteReader MemoryReader(const uint8_t* bytes, size_t size, std::string* reason);

// Closes the file, if any. Every path that opened a reader ends here.
void CloseReader(ByteReader* reader);

// Records why (unless an earlier failure already did) and yields false.
bool FailReading(ByteReader* reader, const std::string& why);

// True when the source holds at least totalBytes bytes counted from its start;
// else fails with "file ends after <size> of <totalBytes> bytes".
bool Announce(ByteReader* reader, int64_t totalBytes);

// Copies the next count bytes to out.
bool ReadBytes(ByteReader* reader, void* out, int64_t count);

// Moves forward to offset, counted from the start; never backwards.
bool SkipTo(ByteReader* reader, int64_t offset);

uint8_t ReadU8(ByteReader* reader);
uint16_t ReadU16(ByteReader* reader);
int16_t ReadI16(ByteReader* reader);
uint32_t ReadU32(ByteReader* reader);
int32_t ReadI32(ByteReader* reader);

// std::malloc of bytes, for a size the source has been checked to back. When
// the heap says no (or bytes does not fit size_t) the program ends with the
// out-of-memory line, named by the task in force, for example
// `loading "tile.bin"`. Null only when the reader has already failed.
void* AllocateBlock(ByteReader* reader, int64_t bytes);

// Decodes one signed 16-bit little-endian value from two bytes.
inline int16_t LittleEndianI16(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

// Runs decode over the named file and closes it again on every path.
template <typename Record>
Record* DecodeFile(const char* fileName, std::string* reason, Record* (*decode)(ByteReader*)) {
    ByteReader reader;
    if (!OpenFileReader(&reader, fileName, reason)) {
        return nullptr;
    }
    Record* record = decode(&reader);
    CloseReader(&reader);
    return record;
}

// Runs decode over size bytes in memory.
template <typename Record>
Record* DecodeMemory(const uint8_t* bytes, size_t size, std::string* reason,
                     Record* (*decode)(ByteReader*)) {
    ByteReader reader = MemoryReader(bytes, size, reason);
    return decode(&reader);
}
