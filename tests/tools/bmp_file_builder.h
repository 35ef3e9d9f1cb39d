#pragma once
// BMP files of any form, built byte by byte for the BMP reader's tests and
// the fuzz seeds: a 40-byte info header, the colour table, optional masks.

#include <cstdint>
#include <vector>

namespace bmp_file {

inline void Put16(std::vector<uint8_t>* b, uint32_t v) {
    b->push_back(static_cast<uint8_t>(v));
    b->push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>* b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

// A BMP with a 40-byte info header; table: entries of blue, green, red, 0;
// masks: after the header, for bit fields.
inline std::vector<uint8_t> Bmp(int32_t width, int32_t height, int bits, uint32_t compression,
                         const std::vector<uint8_t>& table, const std::vector<uint8_t>& pixels,
                         const std::vector<uint32_t>& masks = {}) {
    std::vector<uint8_t> b = {'B', 'M'};
    const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(masks.size()) +
                         static_cast<uint32_t>(table.size());
    Put32(&b, off + static_cast<uint32_t>(pixels.size()));
    Put32(&b, 0);
    Put32(&b, off);
    Put32(&b, 40);
    Put32(&b, static_cast<uint32_t>(width));
    Put32(&b, static_cast<uint32_t>(height));
    Put16(&b, 1);
    Put16(&b, static_cast<uint32_t>(bits));
    Put32(&b, compression);
    Put32(&b, static_cast<uint32_t>(pixels.size()));
    Put32(&b, 0);
    Put32(&b, 0);
    Put32(&b, static_cast<uint32_t>(table.size() / 4));
    Put32(&b, 0);
    for (const uint32_t mask : masks) Put32(&b, mask);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

}  // namespace bmp_file
