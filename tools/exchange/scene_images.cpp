/*
 * Decodes users' pictures and turns their pixels into indices of one shared 256-colour palette.
 * The steps depend on their order: the palette is padded, a BMP's key entry is marked transparent,
 * ToPaletteIndices judges the pixels, and GiveFreeEntries settles the colours that could not be
 * placed. Those colours travel between the last two steps in MappedPicture::waiting, while their
 * pixels hold a provisional index 0. GiveFreeEntries may rewrite palette entries, so the palette
 * is final only after it.
 */
#include "tools/exchange/scene_images.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>

#include "tools/exchange/bmp_import.h"
#include "tools/exchange/scene_files.h"

namespace {

// Both values are negative so that they can share an int with the real indices 0 to 255.
constexpr int NotInPalette = -1;
constexpr int Waits = -2;  // the colour is the key's alone

bool Fail(std::string* reason, const std::string& path, const std::string& text) {
    *reason = path + ": " + text;
    return false;
}

uint32_t Rgb(const uint8_t* colour) {
    return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
}

std::string Colour(uint32_t rgb) {
    return "(" + std::to_string(rgb >> 16) + ", " + std::to_string(rgb >> 8 & 255) + ", " +
           std::to_string(rgb & 255) + ")";
}

// Column, then row, both from 0: pixel 133 of a picture 100 wide is (33, 1). width must not be 0.
std::string Place(size_t i, int32_t width) {
    return "(" + std::to_string(i % static_cast<size_t>(width)) + ", " +
           std::to_string(i / static_cast<size_t>(width)) + ")";
}

// Where each colour of the palette is found: its lowest index other than the
// key, or Waits when the key is its only index.
class ColourIndex {
public:
    // Walks down from 255 so that the last write for a colour is its lowest index. The key never
    // overwrites what is stored, but another index does overwrite Waits. With one colour at 3 and
    // 7, key 3 gives 7 (stored first, and the key leaves it) and key 7 gives 3 (Waits is stored,
    // then replaced). With NoKey no index matches, so Find cannot return Waits.
    ColourIndex(const uint8_t* palette, int32_t key) {
        for (int i = PaletteEntries - 1; i >= 0; --i) {
            const uint32_t rgb = Rgb(palette + 3 * i);
            if (i != key) {
                lowest_[rgb] = i;
            } else if (lowest_.count(rgb) == 0) {
                lowest_[rgb] = Waits;
            }
        }
    }
    int Find(const uint8_t* colour) const {
        const auto found = lowest_.find(Rgb(colour));
        return found == lowest_.end() ? NotInPalette : found->second;
    }

private:
    std::unordered_map<uint32_t, int> lowest_;
};

// How one pixel of a given colour and alpha is taken: an index, Waits, or why not.
struct Verdict {
    int index;         // the palette index, Waits, or NotInPalette when refused
    const char* why;   // "transparent", "partly transparent", "not in the palette"
};

// Alpha is tested before colour, so the colour of a transparent pixel does not matter. sameIndex
// is the pixel's entry in its own palette, or -1 for a picture without one. If the palette has a
// colour at 2 and 9, neither the key, a pixel of entry 9 with that colour stays 9, while an RGB
// pixel of it becomes 2.
Verdict Judge(const uint8_t* colour, uint8_t alpha, int sameIndex, const uint8_t* palette,
              int32_t key, const ColourIndex& colours) {
    if (alpha == 0) {
        if (key != NoKey) return {key, nullptr};
        return {NotInPalette, "transparent"};
    }
    if (alpha != 255) return {NotInPalette, "partly transparent"};
    if (sameIndex >= 0 && sameIndex != key &&
        std::memcmp(palette + 3 * sameIndex, colour, 3) == 0) {
        return {sameIndex, nullptr};
    }
    const int found = colours.Find(colour);
    return {found, found == NotInPalette ? "not in the palette" : nullptr};
}

// Only for a verdict whose index is NotInPalette: otherwise why is null, which strcmp must not be
// given. The texts compared here must stay the same as those Judge returns.
std::string Refusal(const Verdict& verdict, const uint8_t* colour, uint8_t alpha, size_t i,
                    int32_t width, const std::string& paletteName) {
    const std::string place = Place(i, width);
    if (std::strcmp(verdict.why, "transparent") == 0) {
        return "pixel " + place + " is transparent; tiles have no transparent pixels";
    }
    if (std::strcmp(verdict.why, "partly transparent") == 0) {
        return "pixel " + place + " is partly transparent (alpha " + std::to_string(alpha) +
               "); a pixel is a colour of the palette or wholly transparent";
    }
    return "colour " + Colour(Rgb(colour)) + " at " + place + " is not in the palette (" +
           paletteName + ")";
}

}  // namespace

bool ReadPicture(const std::string& path, Picture* picture, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, &bytes, reason)) return false;
    std::string why;
    *picture = Picture();
    DecodedPng& image = picture->image;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        int32_t entries = 0;
        if (!DecodeUserBmp(bytes.data(), bytes.size(), &image, &entries, &why)) {
            return Fail(reason, path, why);
        }
        // Only the entries the colour table really has are copied, so that the rest of the decoded
        // palette is not taken for the user's colours.
        picture->ownPalette.assign(image.palette.begin(), image.palette.begin() + 3 * entries);
        picture->bmp = true;
        return true;
    }
    if (!DecodePng(bytes.data(), bytes.size(), &image, &why)) {
        return Fail(reason, path, why == "not a PNG file" ? "neither a PNG nor a BMP" : why);
    }
    if (image.form == PngForm::Indexed) {
        picture->ownPalette = image.palette;
        return true;
    }
    // 16-bit grey keeps its high byte, as the decoder does: 256 levels.
    const int depth = std::min(image.greyBitDepth, 8);
    // The levels are spread evenly over 0 to 255: a depth of 2 gives 0, 85, 170 and 255, a depth
    // of 8 gives each value itself. With a depth of 0 ownPalette stays empty, which ChoosePalette
    // reads as a picture without a palette.
    if (depth > 0) {
        const int levels = 1 << depth;
        for (int level = 0; level < levels; ++level) {
            const uint8_t grey = static_cast<uint8_t>(level * 255 / (levels - 1));
            picture->ownPalette.insert(picture->ownPalette.end(), {grey, grey, grey});
        }
    }
    return true;
}

void TakeBmpKeyEntry(const ScenePalette& palette, int32_t key, Picture* picture) {
    DecodedPng& image = picture->image;
    const size_t entry = static_cast<size_t>(key);
    // The order matters: NoKey and a colour table too short to have the entry are ruled out before
    // the memcmp reads at that offset.
    if (!picture->bmp || image.form != PngForm::Indexed || key == NoKey ||
        3 * entry >= image.palette.size() ||
        std::memcmp(&image.palette[3 * entry], palette.colours + 3 * entry, 3) != 0) {
        return;
    }
    // An entry beyond the end of paletteAlpha counts as opaque, so filling up with 255 changes no
    // other entry. For key 5 and an empty list the result is five times 255, then 0.
    if (image.paletteAlpha.size() <= entry) image.paletteAlpha.resize(entry + 1, 255);
    image.paletteAlpha[entry] = 0;
}

void PadScenePalette(const std::vector<int32_t>& keys, ScenePalette* palette) {
    const int32_t given = std::clamp(palette->given, 0, PaletteEntries);
    std::memset(palette->colours + 3 * given, 0, 3 * static_cast<size_t>(PaletteEntries - given));
    std::vector<uint32_t> taken;
    for (int32_t i = 0; i < given; ++i) taken.push_back(Rgb(palette->colours + 3 * i));
    // Key colours the eye tells apart first, then any colour not taken.
    uint32_t candidates[] = {0xff00ff, 0x00ffff, 0xff00fe, 0x00fffe};
    uint32_t next = 0xfe01fd;
    size_t tried = 0;
    for (const int32_t key : keys) {
        // A key that falls among the user's own entries keeps the colour the user gave it.
        if (key < given || key >= PaletteEntries) continue;
        uint32_t colour;
        // Black is skipped because the rest of the padding has it. tried and next carry over from
        // key to key, so a colour is offered once; after the four candidates, next counts down
        // from 0xfe01fd until a colour is not taken.
        do {
            colour = tried < std::size(candidates) ? candidates[tried] : next--;
            ++tried;
        } while (colour == 0 || std::find(taken.begin(), taken.end(), colour) != taken.end());
        taken.push_back(colour);
        uint8_t* entry = palette->colours + 3 * key;
        entry[0] = static_cast<uint8_t>(colour >> 16);
        entry[1] = static_cast<uint8_t>(colour >> 8);
        entry[2] = static_cast<uint8_t>(colour);
    }
}

bool ToPaletteIndices(const DecodedPng& picture, const std::string& path,
                      const ScenePalette& palette, int32_t key, MappedPicture* mapped,
                      std::string* reason, const std::vector<uint8_t>* used) {
    const uint8_t* colours = palette.colours;
    const ColourIndex index(colours, key);
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    mapped->path = path;
    mapped->key = key;
    mapped->waiting.clear();
    // Skipped pixels keep this 0, and waiting ones hold it until GiveFreeEntries sets them, so a 0
    // here is not always a judged index.
    mapped->indices.assign(pixels, 0);
    const auto skipped = [used](size_t i) { return used != nullptr && (*used)[i] == 0; };
    const auto take = [&](const Verdict& verdict, const uint8_t* colour, uint8_t alpha, size_t i) {
        if (verdict.index == NotInPalette) {
            return Fail(reason, path,
                        Refusal(verdict, colour, alpha, i, picture.width, palette.name));
        }
        if (verdict.index == Waits) {
            mapped->waiting.emplace_back(i, Rgb(colour));
        } else {
            mapped->indices[i] = static_cast<uint8_t>(verdict.index);
        }
        return true;
    };
    if (picture.form == PngForm::Indexed) {
        // Judge each entry of the picture's own palette once.
        const size_t entries = picture.palette.size() / 3;
        std::vector<Verdict> verdicts(entries);
        for (size_t e = 0; e < entries; ++e) {
            const uint8_t alpha = e < picture.paletteAlpha.size() ? picture.paletteAlpha[e] : 255;
            // A refused entry does no harm by itself: the picture fails only when a pixel that is
            // not skipped uses it, and the reason then names that pixel.
            verdicts[e] = Judge(&picture.palette[3 * e], alpha, static_cast<int>(e), colours, key,
                                index);
        }
        for (size_t i = 0; i < pixels; ++i) {
            if (skipped(i)) continue;
            const uint8_t entry = picture.indices[i];
            // Guards the reads of both verdicts and the picture's palette below.
            if (entry >= entries) {
                return Fail(reason, path, "pixel " + Place(i, picture.width) + " is entry " +
                                              std::to_string(entry) + " of a palette of " +
                                              std::to_string(entries));
            }
            const uint8_t alpha =
                entry < picture.paletteAlpha.size() ? picture.paletteAlpha[entry] : 255;
            if (!take(verdicts[entry], &picture.palette[3 * entry], alpha, i)) return false;
        }
        return true;
    }
    for (size_t i = 0; i < pixels; ++i) {
        if (skipped(i)) continue;
        const uint8_t* rgba = &picture.rgba[4 * i];
        if (!take(Judge(rgba, rgba[3], -1, colours, key, index), rgba, rgba[3], i)) return false;
    }
    return true;
}

bool GiveFreeEntries(const std::vector<MappedPicture*>& pictures, const std::vector<bool>& inUse,
                     ScenePalette* palette, std::string* reason) {
    // All the pictures are marked before any entry is handed out; otherwise the first picture
    // could be given an entry that the last one uses.
    std::vector<bool> taken(PaletteEntries, false);
    for (size_t e = 0; e < inUse.size() && e < taken.size(); ++e) taken[e] = inUse[e];
    for (const MappedPicture* picture : pictures) {
        if (picture->key != NoKey) taken[static_cast<size_t>(picture->key)] = true;
        // Waiting pixels still hold the provisional 0. Counting them would mark entry 0 as taken
        // although no pixel has really been mapped to it.
        std::vector<bool> waits(picture->indices.size(), false);
        for (const auto& [pixel, colour] : picture->waiting) waits[pixel] = true;
        for (size_t i = 0; i < picture->indices.size(); ++i) {
            if (!waits[i]) taken[picture->indices[i]] = true;
        }
    }
    // Padding first: giving it a colour changes nothing the user made.
    std::vector<int32_t> order;
    // With 200 given entries the order is 200 to 255, then 0 to 199. If black is only at key 0 and
    // entry 200 is not taken, opaque black goes to 200, which already is black.
    for (int32_t e = std::clamp(palette->given, 0, PaletteEntries); e < PaletteEntries; ++e) {
        order.push_back(e);
    }
    for (int32_t e = 0; e < std::min(palette->given, PaletteEntries); ++e) order.push_back(e);
    size_t next = 0;
    std::unordered_map<uint32_t, int32_t> given;
    for (MappedPicture* picture : pictures) {
        std::map<uint32_t, int64_t> counts;  // in colour order, for a stable first refusal
        for (const auto& [pixel, colour] : picture->waiting) ++counts[colour];
        for (const auto& [colour, count] : counts) {
            // An earlier picture has already placed this colour. All the pictures share one
            // palette, so they share the entry too.
            if (given.count(colour) != 0) continue;
            while (next < order.size() && taken[static_cast<size_t>(order[next])]) ++next;
            if (next == order.size()) {
                return Fail(reason, picture->path,
                            std::to_string(count) + " opaque pixels are " + Colour(colour) +
                                ", which the palette (" + palette->name + ") has only at entry " +
                                std::to_string(picture->key) +
                                ", this picture's key, and no entry is free to take them");
            }
            // Moving next on keeps two colours from getting the same entry.
            const int32_t entry = order[next++];
            uint8_t* rgb = palette->colours + 3 * entry;
            rgb[0] = static_cast<uint8_t>(colour >> 16);
            rgb[1] = static_cast<uint8_t>(colour >> 8);
            rgb[2] = static_cast<uint8_t>(colour);
            given[colour] = entry;
        }
        for (const auto& [pixel, colour] : picture->waiting) {
            picture->indices[pixel] = static_cast<uint8_t>(given[colour]);
        }
        picture->waiting.clear();
    }
    return true;
}
