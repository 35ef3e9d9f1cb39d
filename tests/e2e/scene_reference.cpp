/*
 * Loads a data set into a SceneData and works out from it what the map shows. LoadSceneData reads
 * file after file through one byte buffer, checks sizes before it indexes, and stops at the first
 * failure, leaving the scene partly filled. Its checks on shifts, counts and cell numbers are what
 * lets MapPixel index the tiles with no tests of its own. MapView repeats MapPixel over a
 * rectangle, and ToColours turns palette indices into 0xRRGGBB.
 */
#include "tests/e2e/scene_reference.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Replaces whatever bytes held, so LoadSceneData can pass the same buffer for each file. An empty
// file still counts as read; the TooShort after each call turns it down.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "cannot open " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// Low byte first, so 0x34 0x12 reads as 0x1234. There is no bounds check here: callers must run
// TooShort over the bytes first.
uint32_t Little16(const std::vector<uint8_t>& bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8;
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t offset) {
    return Little16(bytes, offset) | Little16(bytes, offset + 2) << 16;
}

bool TooShort(const std::vector<uint8_t>& bytes, size_t needed, const std::string& name,
              std::string& reason) {
    if (bytes.size() >= needed) return false;
    reason =
        name + " has " + std::to_string(bytes.size()) + " bytes, needs " + std::to_string(needed);
    return true;
}

}  // namespace

bool ReadBmp8(const std::string& path, IndexedImage& image, std::string& reason) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, bytes, reason)) return false;
    constexpr size_t FileHeader = 14;
    // The file header and the 40 bytes after it cover each fixed offset read below, the last being
    // the compression at bytes 30 to 33.
    if (TooShort(bytes, FileHeader + 40, path, reason)) return false;
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        reason = path + " does not start with BM";
        return false;
    }
    uint32_t pixelOffset = Little32(bytes, 10);
    int32_t width = static_cast<int32_t>(Little32(bytes, 18));
    int32_t signedHeight = static_cast<int32_t>(Little32(bytes, 22));
    uint32_t bitCount = Little16(bytes, 28);
    uint32_t compression = Little32(bytes, 30);
    // The height is limited before its sign is taken off below, since negating the smallest
    // int32_t would overflow.
    if (bitCount != 8 || compression != 0 || width <= 0 || signedHeight == 0 || width > 32768 ||
        signedHeight < -32768 || signedHeight > 32768) {
        reason = path + ": " + std::to_string(bitCount) + " bits, compression " +
                 std::to_string(compression) + ", " + std::to_string(width) + " x " +
                 std::to_string(signedHeight) + ": not an uncompressed 8-bit image";
        return false;
    }
    bool bottomUp = signedHeight > 0;
    int32_t height = bottomUp ? signedHeight : -signedHeight;
    // BMP rows are padded to four bytes: a width of 51 gives 54 & ~3 = 52, a width of 52 stays 52.
    // The image holds width bytes a row, so the padding is left behind.
    size_t stride = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    if (TooShort(bytes, pixelOffset + stride * height, path, reason)) return false;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        size_t stored = bottomUp ? static_cast<size_t>(height - 1 - y) : static_cast<size_t>(y);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pixelOffset + stored * stride),
                    width, image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    return true;
}

bool LoadSceneData(const std::string& directory, SceneData& scene, std::string& reason) {
    std::vector<uint8_t> bytes;

    if (!ReadWhole(directory + "/palette.bin", bytes, reason)) return false;
    if (TooShort(bytes, 768, "palette.bin", reason)) return false;
    for (int i = 0; i < 256; ++i)
        scene.colours[i] = static_cast<uint32_t>(bytes[3 * i]) << 16 |
                           static_cast<uint32_t>(bytes[3 * i + 1]) << 8 | bytes[3 * i + 2];

    if (!ReadWhole(directory + "/rimbo.bin", bytes, reason)) return false;
    constexpr size_t FrameBytes = FrameWidth * FrameHeight;
    if (TooShort(bytes, FrameCount * FrameBytes, "rimbo.bin", reason)) return false;
    // A frame takes 51 x 62 = 3162 bytes, so frame 2 spans bytes 6324 to 9485.
    for (int f = 0; f < FrameCount; ++f)
        scene.frames[f].assign(bytes.begin() + static_cast<std::ptrdiff_t>(f * FrameBytes),
                               bytes.begin() + static_cast<std::ptrdiff_t>((f + 1) * FrameBytes));

    if (!ReadWhole(directory + "/tile.bin", bytes, reason)) return false;
    if (TooShort(bytes, 4, "tile.bin", reason)) return false;
    scene.tileWidthShift = bytes[0];
    scene.tileHeightShift = bytes[1];
    scene.tileCount = static_cast<int16_t>(Little16(bytes, 2));
    // The shifts come from unsigned bytes, so only the upper end needs a test; a count stored as
    // 0x8000 or more turns negative as int16_t and is refused. With shifts of 10 at most, a map of
    // 32767 tiles is 33553408 pixels across, which fits int32_t.
    if (scene.tileWidthShift > 10 || scene.tileHeightShift > 10 || scene.tileCount <= 0) {
        reason = "tile.bin: shifts " + std::to_string(scene.tileWidthShift) + ", " +
                 std::to_string(scene.tileHeightShift) + " and count " +
                 std::to_string(scene.tileCount) + " are not a usable tile set";
        return false;
    }
    size_t tileBytes = static_cast<size_t>(scene.tileCount)
                       << (scene.tileWidthShift + scene.tileHeightShift);
    if (TooShort(bytes, 4 + tileBytes, "tile.bin", reason)) return false;
    scene.tiles.assign(bytes.begin() + 4,
                       bytes.begin() + 4 + static_cast<std::ptrdiff_t>(tileBytes));

    if (!ReadWhole(directory + "/map.bin", bytes, reason)) return false;
    if (TooShort(bytes, 4, "map.bin", reason)) return false;
    scene.mapWidth = static_cast<int16_t>(Little16(bytes, 0));
    scene.mapHeight = static_cast<int16_t>(Little16(bytes, 2));
    if (scene.mapWidth <= 0 || scene.mapHeight <= 0) {
        reason = "map.bin: " + std::to_string(scene.mapWidth) + " x " +
                 std::to_string(scene.mapHeight) + " tiles";
        return false;
    }
    size_t cellCount = static_cast<size_t>(scene.mapWidth) * scene.mapHeight;
    if (TooShort(bytes, 4 + 2 * cellCount, "map.bin", reason)) return false;
    scene.cells.resize(cellCount);
    for (size_t i = 0; i < cellCount; ++i) {
        scene.cells[i] = static_cast<int16_t>(Little16(bytes, 4 + 2 * i));
        // Checked here because MapPixel uses the cell as a tile number straight away; a value
        // outside 0 to tileCount - 1 would read beyond tiles.
        if (scene.cells[i] < 0 || scene.cells[i] >= scene.tileCount) {
            reason = "map.bin: cell " + std::to_string(i) + " names tile " +
                     std::to_string(scene.cells[i]) + " of " + std::to_string(scene.tileCount);
            return false;
        }
    }

    if (!ReadBmp8(directory + "/veltor.bmp", scene.sweeping, reason)) return false;
    return ReadBmp8(directory + "/korea.bmp", scene.corner, reason);
}

// The high bits of the position pick the cell, the low bits the pixel in its tile. With both
// shifts 4 and a map 10 tiles wide, (35, 18) falls in column 2 of row 1, cells[12], and within is
// 2 << 4 | 3 = 35; tile 7 then gives tiles[7 * 256 + 35].
uint8_t MapPixel(const SceneData& scene, int32_t mapX, int32_t mapY) {
    int16_t tile = scene.cells[static_cast<size_t>(mapY >> scene.tileHeightShift) * scene.mapWidth +
                               (mapX >> scene.tileWidthShift)];
    size_t within = static_cast<size_t>(mapY & (scene.TileHeight() - 1)) << scene.tileWidthShift |
                    static_cast<size_t>(mapX & (scene.TileWidth() - 1));
    return scene
        .tiles[(static_cast<size_t>(tile) << (scene.tileWidthShift + scene.tileHeightShift)) +
               within];
}

IndexedImage MapView(const SceneData& scene, int32_t viewX, int32_t viewY, int32_t width,
                     int32_t height) {
    IndexedImage view;
    view.width = width;
    view.height = height;
    view.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            view.pixels[static_cast<size_t>(y) * width + x] = MapPixel(scene, viewX + x, viewY + y);
    return view;
}

RgbImage ToColours(const SceneData& scene, const IndexedImage& image) {
    RgbImage colours;
    colours.width = image.width;
    colours.height = image.height;
    colours.pixels.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i)
        colours.pixels[i] = scene.colours[image.pixels[i]];
    return colours;
}
