/*
 * Builds a Windows icon in memory from one palette picture. EncodeIcon checks its arguments,
 * writes the directory with offsets computed from ImageBytes, and then has PutImage append the
 * images in the same order. PutImage asks IndexAt about every pixel twice, once for the colours
 * and once for the mask, so the two agree on what is transparent. The sizes ImageBytes predicts
 * must match what PutImage appends, or the directory points at the wrong bytes.
 */
#include "tools/icon/program_icon.h"

#include <algorithm>
#include <cstddef>

#include "assets/byte_writer.h"

namespace {

constexpr size_t DirectoryBytes = 6;
constexpr size_t EntryBytes = 16;
constexpr size_t HeaderBytes = 40;

// Rounds one bit a pixel up to whole 32-bit words: a side of 48 gives (48 + 31) / 32 = 2 words, 8
// bytes.
size_t MaskRowBytes(int32_t side) { return ((size_t(side) + 31) / 32) * 4; }

// For a side of 16 this is 40 + 1024 + 64 = 1128 bytes.
size_t ImageBytes(int32_t side) {
    return HeaderBytes + size_t(side) * size_t(side) * 4 + MaskRowBytes(side) * size_t(side);
}

// The picture's index under image pixel (x, y) of a side x side image, or -1
// where it shows nothing (around the fitted rectangle, or the key).
int32_t IndexAt(const IconPicture& picture, int32_t side, int32_t x, int32_t y) {
    // The longer side fills the image and the other shrinks in proportion. A 40 x 20 picture at
    // side 16 gives w = 16, h = 8, left = 0 and top = 4, so rows 4 to 11 show it. The lower bound
    // of 1 keeps a very thin picture from vanishing and the divisions below from dividing by zero.
    const int32_t longest = std::max(picture.width, picture.height);
    const int32_t w = std::max<int32_t>(1, int32_t(int64_t{side} * picture.width / longest));
    const int32_t h = std::max<int32_t>(1, int32_t(int64_t{side} * picture.height / longest));
    const int32_t left = (side - w) / 2;
    const int32_t top = (side - h) / 2;
    if (x < left || x >= left + w || y < top || y >= top + h) return -1;
    // The picture's pixel under the centre of the image's.
    const int64_t sourceX = (2 * int64_t{x - left} + 1) * picture.width / (2 * int64_t{w});
    // The doubled arithmetic finds the centre without fractions. With 20 rows shown in 8, the
    // first row reads 1 * 20 / 16 = 1 and the last 15 * 20 / 16 = 18, so the result stays below
    // the height.
    const int64_t sourceY = (2 * int64_t{y - top} + 1) * picture.height / (2 * int64_t{h});
    const int32_t index = picture.pixels[size_t(sourceY) * size_t(picture.width) + size_t(sourceX)];
    return index == picture.key ? -1 : index;
}

void PutImage(const IconPicture& picture, int32_t side, std::vector<uint8_t>& out) {
    AppendU32(out, HeaderBytes);
    AppendU32(out, uint32_t(side));
    AppendU32(out, uint32_t(side) * 2);  // the colours and the mask
    AppendU16(out, 1);                   // planes
    AppendU16(out, 32);                  // bits per pixel
    AppendU32(out, 0);                   // uncompressed
    AppendU32(out, uint32_t(ImageBytes(side) - HeaderBytes));
    for (int i = 0; i < 4; ++i) AppendU32(out, 0);  // resolution, colours used, important
    for (int32_t y = side - 1; y >= 0; --y) {
        for (int32_t x = 0; x < side; ++x) {
            const int32_t index = IndexAt(picture, side, x, y);
            if (index < 0) {
                AppendU32(out, 0);
                continue;
            }
            const uint8_t* rgb = picture.palette + 3 * index;
            out.push_back(rgb[2]);
            out.push_back(rgb[1]);
            out.push_back(rgb[0]);
            out.push_back(255);
        }
    }
    for (int32_t y = side - 1; y >= 0; --y) {
        std::vector<uint8_t> row(MaskRowBytes(side), 0);
        for (int32_t x = 0; x < side; ++x) {
            // The leftmost pixel takes the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
            if (IndexAt(picture, side, x, y) < 0) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
}

}  // namespace

bool EncodeIcon(const IconPicture& picture, const std::vector<int32_t>& sides,
                std::vector<uint8_t>* out, std::string* reason) {
    // Emptied before the checks, and nothing is appended until they have all passed, so a refusal
    // leaves *out empty.
    out->clear();
    if (picture.width < 1 || picture.height < 1) {
        *reason = "the picture is empty";
        return false;
    }
    if (sides.empty() || sides.size() > 0xFFFF) {
        *reason = "an icon holds 1 to 65535 images";
        return false;
    }
    for (int32_t side : sides) {
        if (side < 1 || side > 256) {
            *reason = "an icon's side is 1 to 256 pixels, not " + std::to_string(side);
            return false;
        }
    }
    AppendU16(*out, 0);
    AppendU16(*out, 1);
    AppendU16(*out, uint32_t(sides.size()));
    // The first image follows the directory: with six sides, at 6 + 6 * 16 = 102. Each later
    // offset adds the size of the image before it.
    size_t offset = DirectoryBytes + EntryBytes * sides.size();
    for (int32_t side : sides) {
        out->push_back(static_cast<uint8_t>(side & 0xFF));  // 256 is written 0
        out->push_back(static_cast<uint8_t>(side & 0xFF));
        out->push_back(0);  // no colour table
        out->push_back(0);
        AppendU16(*out, 1);
        AppendU16(*out, 32);
        AppendU32(*out, uint32_t(ImageBytes(side)));
        AppendU32(*out, uint32_t(offset));
        offset += ImageBytes(side);
    }
    for (int32_t side : sides) PutImage(picture, side, *out);
    return true;
}
