// The PNG decoder and the importer's conversion to palette indices: an
// accepted image has the sizes it claims within the limits and indices inside
// its own palette; an indexed image survives our encoder unchanged; every
// refusal has a reason, and a refused conversion names the file.

#include <algorithm>
#include <string>
#include <vector>

#include "assets/png_decoder.h"
#include "fuzz/fuzz_input.h"
#include "tools/exchange/scene_images.h"

namespace {

// Larger images are decoded and checked but not re-encoded, to keep runs fast.
constexpr size_t LargestReencoded = size_t{1} << 20;

std::vector<uint8_t> Palette() {
    std::vector<uint8_t> palette(768);
    for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i * 37 % 256);
    return palette;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DecodedPng png;
    std::string reason;
    const bool decoded = DecodePng(data, size, &png, &reason);
    FuzzCheck(decoded == reason.empty(), "a refusal without a reason, or a reason with success");
    if (!decoded) {
        FuzzCheck(png.indices.empty() && png.rgba.empty() && png.width == 0,
                  "a refused image left pixels behind");
        return 0;
    }
    FuzzCheck(png.width >= 1 && png.height >= 1 && png.width <= PngMaxSide &&
                  png.height <= PngMaxSide,
              "a side outside the limits");
    const size_t pixels = static_cast<size_t>(png.width) * static_cast<size_t>(png.height);
    FuzzCheck(static_cast<int64_t>(pixels) <= PngMaxPixels, "more pixels than the limit");
    if (png.form == PngForm::Indexed) {
        const size_t entries = png.palette.size() / 3;
        FuzzCheck(png.palette.size() % 3 == 0 && entries >= 1 && entries <= 256, "palette size");
        FuzzCheck(png.paletteAlpha.size() <= 256, "tRNS size");
        FuzzCheck(png.indices.size() == pixels && png.rgba.empty(), "indexed sizes");
        for (const uint8_t index : png.indices) FuzzCheck(index < entries, "index beyond the palette");
    } else {
        FuzzCheck(png.rgba.size() == 4 * pixels && png.indices.empty(), "colour sizes");
    }

    ScenePalette palette;
    const std::vector<uint8_t> colours = Palette();
    std::copy(colours.begin(), colours.end(), palette.colours);
    MappedPicture mapped;
    std::string why;
    const bool converted = ToPaletteIndices(png, "f.png", palette, 253, &mapped, &why);
    FuzzCheck(converted == why.empty(), "conversion reason");
    FuzzCheck(converted ? mapped.indices.size() == pixels : why.rfind("f.png: ", 0) == 0,
              "conversion result");

    if (png.form == PngForm::Indexed && pixels <= LargestReencoded) {
        std::vector<uint8_t> full(768, 0);
        std::copy(png.palette.begin(), png.palette.end(), full.begin());
        std::vector<uint8_t> encoded;
        std::string encodeReason;
        FuzzCheck(EncodeIndexedPng(png.indices.data(), png.width, png.height, full.data(),
                                   NoTransparentIndex, &encoded, &encodeReason),
                  "an accepted image cannot be encoded");
        DecodedPng again;
        FuzzCheck(DecodePng(encoded.data(), encoded.size(), &again, &encodeReason),
                  "our own PNG is refused");
        FuzzCheck(again.indices == png.indices && again.palette == full, "re-encoding changed it");
    }
    return 0;
}
