#pragma once
// What the fuzz targets share. The readers take file names, so each input is
// also handed to them as a file: one memory file per process (memfd),
// rewritten for every input and opened by name through /proc/self/fd.

#include <cstddef>
#include <cstdint>

// The name of a file that holds exactly size bytes of data.
const char* FuzzInputFile(const uint8_t* data, size_t size);

// Stops the run with a finding when holds is false.
void FuzzCheck(bool holds, const char* what);

inline uint32_t FuzzU32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline int16_t FuzzI16(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}
