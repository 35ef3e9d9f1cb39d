#pragma once
// Users' pictures as palette indices of the scene's palette.
//
// A picture is a PNG (any form the decoder takes, assets/png_decoder.h) or a
// BMP in any form image tools write (tools/exchange/bmp_import.h), told apart
// by its first bytes. Each pixel becomes an index of the palette:
// - fully transparent (alpha 0, from tRNS or an alpha channel): the key, for
//   pictures that have one; refused in tiles, which are opaque;
// - partly transparent: refused;
// - opaque: never the picture's key. An indexed pixel whose entry has the
//   palette's colour at the same index takes that index (so duplicate
//   colours keep the index the artist chose); any other takes the lowest
//   other index of its colour; refused when the palette lacks the colour:
//   "tiles.png: colour (12, 200, 7) at (33, 4) is not in the palette
//   (palette.gpl beside the map)". A colour the palette has only at the key
//   waits for GiveFreeEntries.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "assets/png_decoder.h"

constexpr int32_t NoKey = -1;
constexpr int32_t PaletteEntries = 256;

// A user's picture as read, and its own palette when it has one: an indexed
// picture's entries (a BMP's real colour-table entries), a grey PNG's grey
// levels (2^bit depth of them, at most 256); empty for an RGB picture.
struct Picture {
    DecodedPng image;
    std::vector<uint8_t> ownPalette;
    bool bmp = false;
};

// The picture at path, decoded. Reasons start with the path.
bool ReadPicture(const std::string& path, Picture* picture, std::string* reason);

// The palette the pictures are mapped into.
struct ScenePalette {
    uint8_t colours[3 * PaletteEntries] = {};
    int32_t given = PaletteEntries;  // the user's entries; those after them are padding
    std::string name;                // where it comes from, as reasons say it
};

// Fills the padding: black, but a key entry (of keys) that is padding gets a
// colour that no entry of the palette has, so that no colour in use is a key's.
void PadScenePalette(const std::vector<int32_t>& keys, ScenePalette* palette);

// A BMP has no alpha: the programs take its pixels of the key index as the
// key. So do we, when its colour table has the palette's key colour there (as
// the data set's own BMPs have): that entry becomes transparent. Any other
// picture is left as it is.
void TakeBmpKeyEntry(const ScenePalette& palette, int32_t key, Picture* picture);

// One picture mapped into the palette: width x height indices, top row first.
struct MappedPicture {
    std::string path;
    int32_t key = NoKey;
    std::vector<uint8_t> indices;
    // Opaque pixels whose colour the palette has only at the key: pixel and
    // colour (0xRRGGBB). Their indices are set by GiveFreeEntries.
    std::vector<std::pair<size_t, uint32_t>> waiting;
};

// key: the index that transparent pixels become, or NoKey. path names the
// picture in reasons. used, when given, holds one byte per pixel: pixels
// where it is 0 (a tile sheet's margins, spacing and empty slots) are not
// judged and become 0.
bool ToPaletteIndices(const DecodedPng& picture, const std::string& path,
                      const ScenePalette& palette, int32_t key, MappedPicture* mapped,
                      std::string* reason, const std::vector<uint8_t>* used = nullptr);

// Gives each colour waiting in the pictures one free entry, set to that
// colour: an entry that no key is and no mapped pixel (of the pictures, nor
// among inUse) uses, padding first, lowest first. Refused when none is left:
// "rimbo.png: 1688 opaque pixels are (0, 0, 0), which the palette has only at
// entry 0, this picture's key, and no entry is free to take them".
bool GiveFreeEntries(const std::vector<MappedPicture*>& pictures, const std::vector<bool>& inUse,
                     ScenePalette* palette, std::string* reason);
