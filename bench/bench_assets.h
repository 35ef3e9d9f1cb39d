#pragma once
// The default data set as the benchmarks use it: what the frame driver loads,
// encoded as it encodes it, plus the unencoded pixels that the peers draw from
// (SDL's surfaces and the painter's loop) and the whole map as one picture.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "render/rle_sprite.h"

// An opaque picture or a keyed sprite, unencoded: what a painter or SDL draws.
struct PlainPicture {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* pixels = nullptr;  // width x height, top row first
    int32_t key = -1;                 // the transparent colour; -1 for an opaque image
};

struct BenchAssets {
    // Reads the six files of directory with the programs' own readers; null
    // with the reason when one cannot be used.
    static std::unique_ptr<BenchAssets> Load(const std::string& directory, std::string* reason);
    ~BenchAssets();

    Bitmap8* sweeping = nullptr;  // veltor.bmp
    Bitmap8* corner = nullptr;    // korea.bmp
    AnimationStrip* strip = nullptr;
    uint8_t* palette = nullptr;  // 768 bytes
    TileSet* tileSet = nullptr;
    TileMap* tileMap = nullptr;

    RleSprite* plainSprite = nullptr;
    RleSprite* mirroredSprite = nullptr;
    RleSprite* cornerSprite = nullptr;
    RleSprite* frameSprites[AnimationFrames] = {};

    std::vector<uint8_t> mirroredPixels;  // veltor.bmp flipped left to right
    int32_t mapPixelWidth = 0;
    int32_t mapPixelHeight = 0;
    std::vector<uint8_t> mapPicture;  // the whole map, mapPixelWidth bytes a line

    PlainPicture PlainSweeping() const;
    PlainPicture MirroredSweeping() const;
    PlainPicture Corner() const;
    PlainPicture RawFrame(int32_t frame) const;     // drawn whole, as DrawImage does
    PlainPicture FrameSprite(int32_t frame) const;  // keyed with the animation's colour

private:
    BenchAssets() = default;
};
