#pragma once
// What the screen should show, worked out from the data set itself: the map
// read straight from the tiles (no ring buffer), the animation frames, the
// sprites' sizes, and the frames that demo-assets renders headless.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/xwd_image.h"

// Palette indices, rows top to bottom.
struct IndexedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;

    uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr int32_t FrameCount = 10;
constexpr int32_t FrameWidth = 51;
constexpr int32_t FrameHeight = 62;

struct SceneData {
    uint32_t colours[256];                    // palette.bin as 0xRRGGBB
    std::vector<uint8_t> frames[FrameCount];  // rimbo.bin, FrameWidth x FrameHeight each
    int32_t tileWidthShift = 0;
    int32_t tileHeightShift = 0;
    int32_t tileCount = 0;
    std::vector<uint8_t> tiles;
    int32_t mapWidth = 0;  // in tiles
    int32_t mapHeight = 0;
    std::vector<int16_t> cells;  // top row first
    IndexedImage sweeping;       // veltor.bmp; its height is the band the sweeping sprites cover
    IndexedImage corner;         // korea.bmp

    int32_t TileWidth() const { return 1 << tileWidthShift; }
    int32_t TileHeight() const { return 1 << tileHeightShift; }
    int32_t MapPixelWidth() const { return mapWidth << tileWidthShift; }
    int32_t MapPixelHeight() const { return mapHeight << tileHeightShift; }
};

// Reads the six files of a data set; false with the reason.
bool LoadSceneData(const std::string& directory, SceneData& scene, std::string& reason);

// An uncompressed 8-bit BMP, bottom-up or top-down rows; false with the reason.
bool ReadBmp8(const std::string& path, IndexedImage& image, std::string& reason);

// The map's pixel at map pixel (mapX, mapY), which must lie inside the map.
uint8_t MapPixel(const SceneData& scene, int32_t mapX, int32_t mapY);

// The map as the screen shows it with the view's top-left corner at map pixel
// (viewX, viewY), read tile by tile; every pixel must lie inside the map.
IndexedImage MapView(const SceneData& scene, int32_t viewX, int32_t viewY, int32_t width,
                     int32_t height);

RgbImage ToColours(const SceneData& scene, const IndexedImage& image);

// The sweeping sprites' key colour: their pixels of this index are transparent.
constexpr uint8_t SweepingKey = 253;

// The corner sprite's key colour: its pixels of this index are transparent.
constexpr uint8_t CornerKey = 254;
