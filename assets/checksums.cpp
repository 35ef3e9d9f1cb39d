/*
 * Computes the two checksums incrementally, each from the previous result and the next bytes.
 * CRC-32 looks up one table entry for each byte, from a table built at compile time; Adler-32
 * keeps two running sums packed into one value.
 */
#include "assets/checksums.h"

#include <array>

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        // Each step shifts out one bit and folds in the polynomial if that bit was 1. Entry 128
        // reaches 1 after seven shifts, so it ends as 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

constexpr uint32_t AdlerModulus = 65521;
// The most bytes whose sums cannot overflow 32 bits before the modulus is
// taken (RFC 1950's NMAX).
constexpr size_t AdlerRun = 5552;

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t size) {
    // The running value is kept inverted. Undoing the final inversion of the previous call lets
    // pieces chain as if they were one buffer.
    uint32_t c = ~crc;
    for (size_t i = 0; i < size; ++i) c = CrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

uint32_t Adler32(uint32_t adler, const uint8_t* bytes, size_t size) {
    uint32_t a = adler & 0xFFFF;
    uint32_t b = adler >> 16;
    while (size > 0) {
        const size_t run = size < AdlerRun ? size : AdlerRun;
        for (size_t i = 0; i < run; ++i) {
            a += bytes[i];
            b += a;
        }
        // Reducing once per run rather than per byte is enough, as AdlerRun bounds the growth.
        // Starting from 1, the single byte 97 makes both sums 98, giving 0x00620062.
        a %= AdlerModulus;
        b %= AdlerModulus;
        bytes += run;
        size -= run;
    }
    return b << 16 | a;
}
