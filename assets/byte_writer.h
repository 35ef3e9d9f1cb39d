#pragma once
// The one appender of little-endian fields for the files we write, the
// counterpart of byte_reader.h's reads: each call pushes the value's bytes,
// lowest first, onto the end of out, whatever the host's byte order.

#include <cstdint>
#include <vector>

inline void AppendU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
    AppendU16(out, value & 0xFFFF);
    AppendU16(out, value >> 16);
}
