#include "tools/exchange/scene_images.h"

#include <cstring>
#include <unordered_map>

#include "assets/bitmap8.h"
#include "tools/exchange/scene_files.h"

namespace {

constexpr int Entries = 256;
constexpr int NotInPalette = -1;

bool Fail(std::string* reason, const std::string& path, const std::string& text) {
    *reason = path + ": " + text;
    return false;
}

uint32_t Rgb(const uint8_t* colour) {
    return uint32_t{colour[0]} << 16 | uint32_t{colour[1]} << 8 | colour[2];
}

std::string Place(size_t i, int32_t width) {
    return "(" + std::to_string(i % static_cast<size_t>(width)) + ", " +
           std::to_string(i / static_cast<size_t>(width)) + ")";
}

// Where each colour of the palette is found, as the rules above choose.
class ColourIndex {
public:
    ColourIndex(const uint8_t* palette, int32_t key) {
        for (int i = Entries - 1; i >= 0; --i) lowest_[Rgb(palette + 3 * i)] = i;
        if (key != NoKey) lowest_[Rgb(palette + 3 * key)] = key;
    }
    int Find(const uint8_t* colour) const {
        const auto found = lowest_.find(Rgb(colour));
        return found == lowest_.end() ? NotInPalette : found->second;
    }

private:
    std::unordered_map<uint32_t, int> lowest_;
};

// How one pixel of a given colour and alpha is taken: an index, or why not.
struct Verdict {
    int index;         // the palette index, or NotInPalette when refused
    const char* why;   // "transparent", "partly transparent", "not in the palette"
};

Verdict Judge(const uint8_t* colour, uint8_t alpha, int sameIndex, const uint8_t* palette,
              int32_t key, const ColourIndex& colours) {
    if (alpha == 0) {
        if (key != NoKey) return {key, nullptr};
        return {NotInPalette, "transparent"};
    }
    if (alpha != 255) return {NotInPalette, "partly transparent"};
    if (sameIndex >= 0 && std::memcmp(palette + 3 * sameIndex, colour, 3) == 0) {
        return {sameIndex, nullptr};
    }
    const int found = colours.Find(colour);
    return {found, found == NotInPalette ? "not in the palette" : nullptr};
}

std::string Refusal(const Verdict& verdict, const uint8_t* colour, uint8_t alpha, size_t i,
                    int32_t width) {
    const std::string place = Place(i, width);
    if (std::strcmp(verdict.why, "transparent") == 0) {
        return "pixel " + place + " is transparent; tiles have no transparent pixels";
    }
    if (std::strcmp(verdict.why, "partly transparent") == 0) {
        return "pixel " + place + " is partly transparent (alpha " + std::to_string(alpha) +
               "); a pixel is a colour of the palette or wholly transparent";
    }
    return "colour (" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " +
           std::to_string(colour[2]) + ") at " + place + " is not in the palette";
}

}  // namespace

bool ReadPicture(const std::string& path, DecodedPng* picture, std::string* reason) {
    std::vector<uint8_t> bytes;
    if (!ReadInputFile(path, &bytes, reason)) return false;
    std::string why;
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        Bitmap8* bitmap = DecodeBitmap8(bytes.data(), bytes.size(), &why);
        if (bitmap == nullptr) return Fail(reason, path, why);
        *picture = DecodedPng();
        picture->form = PngForm::Indexed;
        picture->width = bitmap->width;
        picture->height = bitmap->height;
        picture->palette.assign(bitmap->palette, bitmap->palette + 3 * Entries);
        picture->indices.assign(bitmap->pixels,
                                bitmap->pixels + static_cast<size_t>(bitmap->width) *
                                                     static_cast<size_t>(bitmap->height));
        ReleaseBitmap8(bitmap);
        return true;
    }
    if (!DecodePng(bytes.data(), bytes.size(), picture, &why)) {
        return Fail(reason, path, why == "not a PNG file" ? "neither a PNG nor an 8-bit BMP" : why);
    }
    return true;
}

bool ToPaletteIndices(const DecodedPng& picture, const std::string& path,
                      const uint8_t* palette, int32_t key, std::vector<uint8_t>* indices,
                      std::string* reason, const std::vector<uint8_t>* used) {
    const ColourIndex colours(palette, key);
    const size_t pixels = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    indices->assign(pixels, 0);
    const auto skipped = [used](size_t i) { return used != nullptr && (*used)[i] == 0; };
    if (picture.form == PngForm::Indexed) {
        // Judge each entry of the picture's own palette once.
        const size_t entries = picture.palette.size() / 3;
        std::vector<Verdict> verdicts(entries);
        for (size_t e = 0; e < entries; ++e) {
            const uint8_t alpha = e < picture.paletteAlpha.size() ? picture.paletteAlpha[e] : 255;
            verdicts[e] = Judge(&picture.palette[3 * e], alpha, static_cast<int>(e), palette, key,
                                colours);
        }
        for (size_t i = 0; i < pixels; ++i) {
            if (skipped(i)) continue;
            const uint8_t entry = picture.indices[i];
            const Verdict& verdict = verdicts[entry];
            if (verdict.index == NotInPalette) {
                const uint8_t alpha =
                    entry < picture.paletteAlpha.size() ? picture.paletteAlpha[entry] : 255;
                return Fail(reason, path,
                            Refusal(verdict, &picture.palette[3 * entry], alpha, i, picture.width));
            }
            (*indices)[i] = static_cast<uint8_t>(verdict.index);
        }
        return true;
    }
    for (size_t i = 0; i < pixels; ++i) {
        if (skipped(i)) continue;
        const uint8_t* rgba = &picture.rgba[4 * i];
        const Verdict verdict = Judge(rgba, rgba[3], -1, palette, key, colours);
        if (verdict.index == NotInPalette) {
            return Fail(reason, path, Refusal(verdict, rgba, rgba[3], i, picture.width));
        }
        (*indices)[i] = static_cast<uint8_t>(verdict.index);
    }
    return true;
}
