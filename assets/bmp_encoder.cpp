/*
 * Builds an 8-bit BMP in memory as one growing byte vector. The header routine writes both headers
 * and the colour table, and the whole-file routine appends the pixel rows to that result. Both
 * take the padded row size from the same function, so the sizes announced in the headers agree
 * with the rows that follow.
 */
#include "assets/bmp_encoder.h"

#include <cstddef>

#include "assets/byte_writer.h"

namespace {

constexpr uint32_t HeadersBytes = 14 + 40;
constexpr uint32_t TableBytes = 256 * 4;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

// Adding 3 and clearing the low two bits rounds up: width 51 gives 54, then 52.
uint32_t Bmp8RowBytes(int32_t width) { return (static_cast<uint32_t>(width) + 3u) & ~3u; }

std::vector<uint8_t> EncodeBmp8Headers(int32_t width, int32_t height, const uint8_t* palette) {
    const uint32_t imageBytes = Bmp8RowBytes(width) * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(HeadersBytes + TableBytes);
    out.push_back('B');
    out.push_back('M');
    AppendU32(out, HeadersBytes + TableBytes + imageBytes);
    AppendU16(out, 0);
    AppendU16(out, 0);
    AppendU32(out, HeadersBytes + TableBytes);
    AppendU32(out, 40);
    AppendU32(out, static_cast<uint32_t>(width));
    AppendU32(out, static_cast<uint32_t>(height));  // positive: bottom row first
    AppendU16(out, 1);                              // planes
    AppendU16(out, 8);                              // bits per pixel
    AppendU32(out, 0);                              // BI_RGB
    AppendU32(out, imageBytes);
    AppendU32(out, PixelsPerMetre);
    AppendU32(out, PixelsPerMetre);
    AppendU32(out, 256);  // colours used
    AppendU32(out, 0);    // all of them important
    // The file stores blue, green, red and a zero byte, so each palette triple is written in
    // reverse.
    for (int i = 0; i < 256; ++i) {
        out.push_back(palette[3 * i + 2]);
        out.push_back(palette[3 * i + 1]);
        out.push_back(palette[3 * i]);
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> EncodeBmp8(const uint8_t* pixels, int32_t width, int32_t height,
                                const uint8_t* palette) {
    const uint32_t stride = Bmp8RowBytes(width);
    std::vector<uint8_t> out = EncodeBmp8Headers(width, height, palette);
    out.reserve(out.size() + stride * static_cast<uint32_t>(height));
    // The caller's rows run top to bottom while the file wants the bottom row first, so the loop
    // starts at the last row.
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
        out.insert(out.end(), line, line + width);
        out.insert(out.end(), stride - static_cast<uint32_t>(width), 0);
    }
    return out;
}
