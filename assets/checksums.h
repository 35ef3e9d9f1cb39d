#pragma once
// The two checksums of a PNG file: CRC-32 (ISO 3309, the polynomial
// 0xEDB88320 reflected, as every chunk carries it) and Adler-32 (RFC 1950,
// the trailer of the zlib stream in IDAT). Both run over data given in
// pieces: pass the previous result back in, starting from the initial value.

#include <cstddef>
#include <cstdint>

constexpr uint32_t Crc32Initial = 0;
constexpr uint32_t Adler32Initial = 1;

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t size);
uint32_t Adler32(uint32_t adler, const uint8_t* bytes, size_t size);
