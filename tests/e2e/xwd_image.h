#pragma once
// Screenshots as xwd writes them, turned into plain 24-bit colours.

#include <cstdint>
#include <string>
#include <vector>

// Colours 0xRRGGBB, rows top to bottom, width entries a row.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Parses an XWD file (version 7, ZPixmap, 24 or 32 bits per pixel, true
// colour with 8-bit masks). False with the reason for anything else.
bool ParseXwd(const std::string& bytes, RgbImage& image, std::string& reason);

// The part of image inside the rectangle, which must lie inside it.
RgbImage Crop(const RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height);
