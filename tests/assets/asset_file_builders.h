#pragma once
// Builders of small asset files for the readers' tests and the fuzzers' seeds.
// Contents follow fixed formulas, so a test can say what every pixel and
// palette entry must be without storing the expectation.

#include <cstdint>
#include <cstring>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(Bytes& out, uint32_t value) {
    PutU16(out, static_cast<uint16_t>(value));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

inline void PatchU32(Bytes& out, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void PatchU16(Bytes& out, size_t offset, uint16_t value) {
    out[offset] = static_cast<uint8_t>(value);
    out[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// A byte that differs from its neighbours and does not repeat with any short
// period, for telling apart which file offset a value came from.
inline uint8_t MarkOfOffset(int64_t offset) {
    return static_cast<uint8_t>((offset * 131) ^ (offset >> 8) ^ 0x5A);
}

inline Bytes MarkedBytes(int64_t from, int64_t count) {
    Bytes bytes;
    for (int64_t i = 0; i < count; ++i) {
        bytes.push_back(MarkOfOffset(from + i));
    }
    return bytes;
}

// --- 8-bit BMP ---------------------------------------------------------------

// Pixel of image row `row` (0 = top) at column `column`. Many values lie beyond
// the small colour tables, which the reader must take as they stand.
inline uint8_t BmpPixel(int64_t row, int64_t column) {
    return static_cast<uint8_t>(row * 37 + column * 11 + 5);
}

// Colour-table entry i as stored: blue, green, red, reserved.
inline void BmpStoredEntry(uint32_t i, uint8_t out[4]) {
    out[0] = static_cast<uint8_t>(i);
    out[1] = static_cast<uint8_t>(i * 3 + 1);
    out[2] = static_cast<uint8_t>(255 - i);
    out[3] = 0xC3;
}

constexpr uint8_t BmpPaddingByte = 0xEE;
constexpr uint8_t BmpGapByte = 0xDD;
constexpr uint8_t BmpHeaderFillerByte = 0xAB;

struct BmpSpec {
    int32_t width;
    int32_t height;             // negative: rows stored top row first
    uint32_t colourCount;       // biClrUsed; the table holds 256 entries when 0
    uint32_t infoSize = 40;     // the bytes past 40 are filler
    uint32_t gap = 0;           // bytes between the colour table and the pixels
    bool lastRowPadded = true;  // whether the file holds the last row's padding
    uint16_t bitCount = 8;
    uint32_t compression = 0;
};

inline uint32_t BmpStoredEntries(const BmpSpec& spec) {
    return spec.colourCount == 0 ? 256 : spec.colourCount;
}

inline uint32_t BmpPixelOffset(const BmpSpec& spec) {
    return 14 + spec.infoSize + 4 * BmpStoredEntries(spec) + spec.gap;
}

// The fields of the file header and of the info header's first 40 bytes.
struct BmpHeaderFields {
    uint32_t fileSize;  // bfSize
    uint32_t pixelOffset;
    uint32_t infoSize;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    uint32_t compression;
    uint32_t imageSize;  // biSizeImage
    uint32_t pixelsPerMetre;
    uint32_t colourCount;  // biClrUsed
};

// "BM", the file header and the first 40 bytes of the info header.
inline void PutBmpHeaders(Bytes& out, const BmpHeaderFields& fields) {
    out.push_back('B');
    out.push_back('M');
    PutU32(out, fields.fileSize);
    PutU32(out, 0);  // both reserved words
    PutU32(out, fields.pixelOffset);
    PutU32(out, fields.infoSize);
    PutU32(out, static_cast<uint32_t>(fields.width));
    PutU32(out, static_cast<uint32_t>(fields.height));
    PutU16(out, 1);  // planes
    PutU16(out, fields.bitCount);
    PutU32(out, fields.compression);
    PutU32(out, fields.imageSize);
    PutU32(out, fields.pixelsPerMetre);
    PutU32(out, fields.pixelsPerMetre);
    PutU32(out, fields.colourCount);
    PutU32(out, 0);  // biClrImportant
}

inline Bytes BuildBmp(const BmpSpec& spec) {
    const int64_t rows = spec.height < 0 ? -int64_t{spec.height} : spec.height;
    const int64_t padding = (4 - spec.width % 4) % 4;
    Bytes out;
    PutBmpHeaders(out, {0 /* patched below */, BmpPixelOffset(spec), spec.infoSize, spec.width,
                        spec.height, spec.bitCount, spec.compression, 0, 2835 /* 72 dpi */,
                        spec.colourCount});
    out.resize(14 + spec.infoSize, BmpHeaderFillerByte);
    for (uint32_t i = 0; i < BmpStoredEntries(spec); ++i) {
        uint8_t entry[4];
        BmpStoredEntry(i, entry);
        out.insert(out.end(), entry, entry + 4);
    }
    out.resize(out.size() + spec.gap, BmpGapByte);
    for (int64_t stored = 0; stored < rows; ++stored) {
        const int64_t row = spec.height < 0 ? stored : rows - 1 - stored;
        for (int64_t column = 0; column < spec.width; ++column) {
            out.push_back(BmpPixel(row, column));
        }
        if (stored + 1 < rows || spec.lastRowPadded) {
            out.resize(out.size() + padding, BmpPaddingByte);
        }
    }
    PatchU32(out, 2, static_cast<uint32_t>(out.size()));
    return out;
}

// --- BMP of any form -------------------------------------------------------------

// A BMP of any bit count and compression with a 40-byte info header, made of
// the bytes given: masks (for bit fields) after the header, then table
// (entries of blue, green, red, 0), then pixels as stored.
inline Bytes BuildBmpOfBytes(int32_t width, int32_t height, uint16_t bitCount,
                             uint32_t compression, const Bytes& table, const Bytes& pixels,
                             const std::vector<uint32_t>& masks = {}) {
    const uint32_t pixelOffset = 14 + 40 + 4 * static_cast<uint32_t>(masks.size()) +
                                 static_cast<uint32_t>(table.size());
    const uint32_t pixelBytes = static_cast<uint32_t>(pixels.size());
    Bytes out;
    PutBmpHeaders(out, {pixelOffset + pixelBytes, pixelOffset, 40, width, height, bitCount,
                        compression, pixelBytes, 0, static_cast<uint32_t>(table.size() / 4)});
    for (const uint32_t mask : masks) PutU32(out, mask);
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// --- raw data files ------------------------------------------------------------

// "tile.bin": the header, then marked tile bytes.
inline Bytes BuildTileSet(uint8_t widthShift, uint8_t heightShift, int16_t count) {
    Bytes out{widthShift, heightShift};
    PutU16(out, static_cast<uint16_t>(count));
    const Bytes tiles = MarkedBytes(4, int64_t{count} << (widthShift + heightShift));
    out.insert(out.end(), tiles.begin(), tiles.end());
    return out;
}

// "map.bin": cell (c, r) holds c + 100 r - 50, so that some cells are negative.
inline int16_t MapCell(int32_t column, int32_t row) {
    return static_cast<int16_t>(column + 100 * row - 50);
}

inline Bytes BuildTileMap(int16_t width, int16_t height) {
    Bytes out;
    PutU16(out, static_cast<uint16_t>(width));
    PutU16(out, static_cast<uint16_t>(height));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            PutU16(out, static_cast<uint16_t>(MapCell(c, r)));
        }
    }
    return out;
}

inline Bytes BuildPalette() { return MarkedBytes(0, 768); }

inline Bytes BuildAnimationStrip() { return MarkedBytes(0, 10 * 3162); }
