#include "assets/bmp_encoder.h"

#include <cstddef>

namespace {

constexpr uint32_t HeadersBytes = 14 + 40;
constexpr uint32_t TableBytes = 256 * 4;
constexpr uint32_t PixelsPerMetre = 2835;  // 72 dots per inch

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

}  // namespace

uint32_t Bmp8RowBytes(int32_t width) { return (static_cast<uint32_t>(width) + 3u) & ~3u; }

std::vector<uint8_t> EncodeBmp8Headers(int32_t width, int32_t height, const uint8_t* palette) {
    const uint32_t imageBytes = Bmp8RowBytes(width) * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.reserve(HeadersBytes + TableBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, HeadersBytes + TableBytes + imageBytes);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, HeadersBytes + TableBytes);
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));  // positive: bottom row first
    Put16(out, 1);                              // planes
    Put16(out, 8);                              // bits per pixel
    Put32(out, 0);                              // BI_RGB
    Put32(out, imageBytes);
    Put32(out, PixelsPerMetre);
    Put32(out, PixelsPerMetre);
    Put32(out, 256);  // colours used
    Put32(out, 0);    // all of them important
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
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint8_t* line = pixels + static_cast<size_t>(row) * static_cast<size_t>(width);
        out.insert(out.end(), line, line + width);
        out.insert(out.end(), stride - static_cast<uint32_t>(width), 0);
    }
    return out;
}
