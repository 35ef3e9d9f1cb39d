#pragma once
// The frames the image-writer probe writes under Wine, made the same way by
// the probe and by the test that reads its files.

#include <cstdint>
#include <vector>

constexpr int32_t ProbeWidth = 300;
constexpr int32_t ProbeHeight = 251;

// A different picture for each seed, with every index in use.
inline std::vector<uint8_t> ProbePixels(int seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(ProbeWidth) * ProbeHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * (2 * seed + 1) + i / ProbeWidth * seed);
    return pixels;
}

inline std::vector<uint8_t> ProbePalette() {
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 13 + 5);
    return palette;
}
