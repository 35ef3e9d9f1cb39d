/*
 * Decodes a window dump held in memory into 0xRRGGBB pixels and cuts rectangles out of such
 * images. ParseXwd reads the fixed header into an array indexed by XwdField, rejects the layouts
 * it cannot decode, and converts pixels only once the file is known to hold them all. The image is
 * written after the last check, so a failed parse leaves it as it was.
 */
#include "tests/e2e/xwd_image.h"

namespace {

// The header is 25 big-endian 32-bit fields, then the window's name up to
// header_size; then ncolors colour entries of 12 bytes; then the pixels.
enum XwdField {
    // Each name's value is the index of its field, and the byte offset is four times that:
    // BytesPerLine is 12 and sits at byte 48. Names that no code reads still hold the later ones
    // in place.
    HeaderSize,
    FileVersion,
    PixmapFormat,
    PixmapDepth,
    PixmapWidth,
    PixmapHeight,
    XOffset,
    ByteOrder,
    BitmapUnit,
    BitmapBitOrder,
    BitmapPad,
    BitsPerPixel,
    BytesPerLine,
    VisualClass,
    RedMask,
    GreenMask,
    BlueMask,
    BitsPerRgb,
    ColormapEntries,
    ColourCount,
    FieldCount = 25,
};

constexpr uint32_t XwdVersion = 7;
constexpr uint32_t ZPixmap = 2;
constexpr uint32_t TrueColor = 4;
constexpr uint32_t DirectColor = 5;
constexpr uint32_t LsbFirst = 0;
constexpr size_t ColourEntryBytes = 12;

uint32_t BigEndian32(const std::string& bytes, size_t offset) {
    auto byte = [&](size_t i) {
        // The step through uint8_t prevents sign extension: where char is signed, a byte 0xFF
        // would otherwise widen to 0xFFFFFFFF and overwrite the higher bytes.
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i]));
    };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

int LowestBit(uint32_t mask) {
    // 0xFF00 gives 8. An empty mask gives 32, so a caller must rule out zero before shifting by
    // the result.
    int shift = 0;
    while (shift < 32 && (mask >> shift & 1) == 0) ++shift;
    return shift;
}

}  // namespace

bool ParseXwd(const std::string& bytes, RgbImage& image, std::string& reason) {
    if (bytes.size() < FieldCount * 4) {
        reason = "the file ends inside the header (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    uint32_t field[FieldCount];
    for (int i = 0; i < FieldCount; ++i) field[i] = BigEndian32(bytes, static_cast<size_t>(i) * 4);

    if (field[FileVersion] != XwdVersion || field[PixmapFormat] != ZPixmap) {
        reason = "version " + std::to_string(field[FileVersion]) + ", format " +
                 std::to_string(field[PixmapFormat]) + ": only version 7 ZPixmap is read";
        return false;
    }
    if (field[VisualClass] != TrueColor && field[VisualClass] != DirectColor) {
        reason = "visual class " + std::to_string(field[VisualClass]) + " is not true colour";
        return false;
    }
    uint32_t bitsPerPixel = field[BitsPerPixel];
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        reason = std::to_string(bitsPerPixel) + " bits per pixel: only 24 and 32 are read";
        return false;
    }
    const uint32_t masks[3] = {field[RedMask], field[GreenMask], field[BlueMask]};
    for (uint32_t mask : masks) {
        // 0x00FF0000 moves down by 16 to 0xFF and passes; 0xF800 moves down by 11 to 0x1F and
        // fails. Zero is tested first because shifting a 32-bit value by 32 is undefined.
        if (mask == 0 || (mask >> LowestBit(mask)) != 0xFF) {
            reason = "colour mask " + std::to_string(mask) + " is not 8 contiguous bits";
            return false;
        }
    }
    uint64_t width = field[PixmapWidth];
    uint64_t height = field[PixmapHeight];
    uint64_t bytesPerLine = field[BytesPerLine];
    uint64_t pixelStart = static_cast<uint64_t>(field[HeaderSize]) +
                          static_cast<uint64_t>(field[ColourCount]) * ColourEntryBytes;
    if (width == 0 || height == 0 || width > 32768 || height > 32768 ||
        bytesPerLine < width * (bitsPerPixel / 8)) {
        reason = "size " + std::to_string(width) + " x " + std::to_string(height) + " with " +
                 std::to_string(bytesPerLine) + " bytes a line cannot be read";
        return false;
    }
    // Height is at most 32768 and bytesPerLine below 2^32, so the product stays below 2^47 and the
    // 64-bit sum cannot wrap.
    if (pixelStart + bytesPerLine * height > bytes.size()) {
        reason = "the pixels end after " + std::to_string(bytes.size()) + " of " +
                 std::to_string(pixelStart + bytesPerLine * height) + " bytes";
        return false;
    }

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.pixels.assign(width * height, 0);
    const size_t bytesPerPixel = bitsPerPixel / 8;
    const bool leastFirst = field[ByteOrder] == LsbFirst;
    const int shifts[3] = {LowestBit(masks[0]), LowestBit(masks[1]), LowestBit(masks[2])};
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (uint64_t y = 0; y < height; ++y) {
        // Lines are found by bytesPerLine, not by width, because a line may end in padding.
        const uint8_t* line = data + pixelStart + y * bytesPerLine;
        uint32_t* out = image.pixels.data() + y * width;
        for (uint64_t x = 0; x < width; ++x) {
            const uint8_t* p = line + x * bytesPerPixel;
            uint32_t value = 0;
            // Puts the bytes together in the file's order: 33 22 11 00 with the least significant
            // first gives 0x00112233. The masks then pick out 8 bits for each colour, wherever
            // they lie.
            for (size_t b = 0; b < bytesPerPixel; ++b)
                value |= static_cast<uint32_t>(p[b])
                         << (leastFirst ? 8 * b : 8 * (bytesPerPixel - 1 - b));
            out[x] = ((value & masks[0]) >> shifts[0]) << 16 |
                     ((value & masks[1]) >> shifts[1]) << 8 | (value & masks[2]) >> shifts[2];
        }
    }
    return true;
}

RgbImage Crop(const RgbImage& image, int32_t x, int32_t y, int32_t width, int32_t height) {
    RgbImage part;
    part.width = width;
    part.height = height;
    part.pixels.resize(static_cast<size_t>(width) * height);
    // At checks no bounds, so a rectangle reaching outside the image would read outside its
    // pixels.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            part.pixels[static_cast<size_t>(row) * width + column] = image.At(x + column, y + row);
    return part;
}
