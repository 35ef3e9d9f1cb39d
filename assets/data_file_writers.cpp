/*
 * Lays out tile sets and tile maps as byte vectors of exact size: a four-byte header, then the
 * data.
 */
#include "assets/data_file_writers.h"

#include <algorithm>

namespace {

void PutI16(uint8_t* out, int16_t value) {
    const uint16_t bits = static_cast<uint16_t>(value);
    out[0] = static_cast<uint8_t>(bits & 0xFF);
    out[1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace

std::vector<uint8_t> EncodeTileSet(uint8_t widthShift, uint8_t heightShift, int16_t count,
                                   const uint8_t* pixels) {
    // A count of 0 or below leaves only the header, with the count stored as given. Two tiles with
    // both shifts 3 take 2 << 6 = 128 bytes, a file of 132.
    const size_t bytes = count <= 0 ? 0 : static_cast<size_t>(count) << (widthShift + heightShift);
    std::vector<uint8_t> file(4 + bytes);
    file[0] = widthShift;
    file[1] = heightShift;
    PutI16(&file[2], count);
    if (bytes != 0) std::copy(pixels, pixels + bytes, file.begin() + 4);
    return file;
}

std::vector<uint8_t> EncodeTileMap(int16_t width, int16_t height, const int16_t* cells) {
    const size_t count =
        width <= 0 || height <= 0 ? 0 : static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> file(4 + 2 * count);
    PutI16(&file[0], width);
    PutI16(&file[2], height);
    // Cells are written one by one to fix their byte order. In a 3 x 2 map, the second row starts
    // at cell 3, offset 10.
    for (size_t i = 0; i < count; ++i) PutI16(&file[4 + 2 * i], cells[i]);
    return file;
}
