#pragma once
// The project's PNG reader, over libpng, in memory (where the build has
// libpng: the tool). It takes any PNG an editor writes and hands back one of
// two forms:
// - indexed (colour type 3, any bit depth): one index per pixel, the file's
//   own palette and the alpha of each entry that tRNS gives;
// - colour (grey, grey + alpha, RGB, RGBA, any bit depth): red, green, blue,
//   alpha per pixel, 8 bits each (16-bit samples keep their high byte, tRNS
//   becomes alpha).
// libpng's errors become the reason; libpng prints nothing. Sizes are checked
// before the pixels are allocated: each side at most PngMaxSide
// (assets/png_encoder.h, which writes what our 8-bit world is), at most
// PngMaxPixels pixels, and no more pixels than the file's bytes can inflate
// to (deflate packs at most 1032 bytes into one), so a small file cannot make
// the decoder allocate a large image.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/png_encoder.h"

constexpr int64_t PngMaxPixels = int64_t{1} << 27;

enum class PngForm { Indexed, Colour };

struct DecodedPng {
    PngForm form = PngForm::Colour;
    int32_t width = 0;
    int32_t height = 0;
    // Indexed: width x height indices, top row first. Colour: empty.
    std::vector<uint8_t> indices;
    // Indexed: the file's PLTE, 3 bytes an entry (1 to 256 entries).
    std::vector<uint8_t> palette;
    // Indexed: tRNS alpha of the first entries; entries beyond it are opaque.
    std::vector<uint8_t> paletteAlpha;
    // Colour: width x height x 4 bytes (red, green, blue, alpha). Indexed: empty.
    std::vector<uint8_t> rgba;
    // Colour from a grey file (grey, or grey + alpha): the bits of its samples
    // as stored, 1 to 16, so that a reader can name the file's grey levels.
    // Otherwise 0.
    int greyBitDepth = 0;
};

// False with the reason when the bytes are not a PNG this decoder takes:
// "not a PNG file", "the image is 70000 x 2 pixels; at most 65535 each way",
// or libpng's words for a damaged file ("IDAT: CRC error").
bool DecodePng(const uint8_t* bytes, size_t size, DecodedPng* out, std::string* reason);
