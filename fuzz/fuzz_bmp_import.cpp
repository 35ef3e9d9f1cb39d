// The import's BMP reader and the mapping into the scene's palette: an
// accepted picture has the sides it claims within the limits, every index
// inside its padded table and the table's real entries within it; every
// refusal has a reason and leaves no pixels; a mapped sprite never has an
// opaque pixel at its key once free entries are given.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tools/exchange/bmp_import.h"
#include "tools/exchange/scene_images.h"

namespace {

constexpr int32_t Key = 253;

// Black at the key and at entry 7 only, so black pixels take entry 7.
ScenePalette Palette() {
    ScenePalette palette;
    for (int i = 0; i < 768; ++i) palette.colours[i] = static_cast<uint8_t>(i * 37 % 256 | 1);
    for (const int entry : {7, Key}) std::fill_n(palette.colours + 3 * entry, 3, 0);
    palette.name = "fuzz";
    return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedPng bmp;
    int32_t entries = -1;
    std::string reason;
    const bool decoded = DecodeUserBmp(data, size, &bmp, &entries, &reason);
    FuzzCheck(decoded == reason.empty(), "a refusal without a reason, or a reason with success");
    if (!decoded) {
        FuzzCheck(bmp.indices.empty() && bmp.rgba.empty() && bmp.width == 0 && entries == 0,
                  "a refused picture left pixels behind");
        return 0;
    }
    FuzzCheck(bmp.width >= 1 && bmp.height >= 1 && bmp.width <= PngMaxSide &&
                  bmp.height <= PngMaxSide,
              "a side outside the limits");
    const size_t pixels = static_cast<size_t>(bmp.width) * static_cast<size_t>(bmp.height);
    FuzzCheck(static_cast<int64_t>(pixels) <= PngMaxPixels, "more pixels than the limit");
    if (bmp.form == PngForm::Indexed) {
        const size_t table = bmp.palette.size() / 3;
        FuzzCheck(table == 2 || table == 16 || table == 256, "a table of no bit depth");
        FuzzCheck(entries >= 1 && static_cast<size_t>(entries) <= table, "real entries");
        FuzzCheck(bmp.indices.size() == pixels && bmp.rgba.empty(), "indexed sizes");
        for (const uint8_t index : bmp.indices) FuzzCheck(index < table, "index beyond the table");
    } else {
        FuzzCheck(bmp.rgba.size() == 4 * pixels && bmp.indices.empty() && entries == 0,
                  "colour sizes");
    }

    ScenePalette palette = Palette();
    MappedPicture mapped;
    std::string why;
    const bool converted = ToPaletteIndices(bmp, "f.bmp", palette, Key, &mapped, &why);
    FuzzCheck(converted == why.empty(), "conversion reason");
    if (!converted) {
        FuzzCheck(why.rfind("f.bmp: ", 0) == 0, "a refusal that does not name the picture");
        return 0;
    }
    FuzzCheck(mapped.indices.size() == pixels, "mapped size");
    if (GiveFreeEntries({&mapped}, {}, &palette, &why)) {
        FuzzCheck(mapped.waiting.empty(), "pixels still waiting");
        for (size_t i = 0; i < pixels; ++i) {
            const uint8_t alpha = bmp.form == PngForm::Colour ? bmp.rgba[4 * i + 3] : 255;
            FuzzCheck(alpha == 0 || mapped.indices[i] != Key, "an opaque pixel became the key");
        }
    } else {
        FuzzCheck(why.rfind("f.bmp: ", 0) == 0, "a refusal that does not name the picture");
    }
    return 0;
}
