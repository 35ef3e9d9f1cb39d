#pragma once
// Users' pictures as palette indices of the scene's palette.
//
// A picture is a PNG (any form the decoder takes, assets/png_decoder.h) or an
// 8-bit BMP (our reader, assets/bitmap8.h), told apart by its first bytes.
// Each pixel becomes an index of the palette:
// - fully transparent (alpha 0, from tRNS or an alpha channel): the key, for
//   pictures that have one; refused in tiles, which are opaque;
// - partly transparent: refused;
// - an indexed pixel whose entry has the palette's colour at the same index:
//   that index (so duplicate colours keep the index the artist chose);
// - any other colour: the key when the key has that colour, else the lowest
//   index of that colour; refused when the palette lacks it:
//   "tiles.png: colour (12, 200, 7) at (33, 4) is not in the palette".

#include <cstdint>
#include <string>
#include <vector>

#include "assets/png_decoder.h"

constexpr int32_t NoKey = -1;

// The picture at path, decoded; a BMP comes back in the indexed form with its
// 256-entry colour table. Reasons start with the path.
bool ReadPicture(const std::string& path, DecodedPng* picture, std::string* reason);

// indices: width x height palette indices, top row first. key: the index that
// transparent pixels become, or NoKey. path names the picture in reasons.
// used, when given, holds one byte per pixel: pixels where it is 0 (a tile
// sheet's margins, spacing and empty slots) are not judged and become 0.
bool ToPaletteIndices(const DecodedPng& picture, const std::string& path,
                      const uint8_t* palette, int32_t key, std::vector<uint8_t>* indices,
                      std::string* reason, const std::vector<uint8_t>* used = nullptr);
