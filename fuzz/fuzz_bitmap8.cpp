// The BMP reader: reading the file and reading the same bytes from memory must
// agree, and an accepted file must hold exactly what a plain reference reads
// from the bytes at the places the format gives.

#include <cstring>
#include <string>

#include "assets/bitmap8.h"
#include "fuzz/fuzz_input.h"

namespace {

void CheckAgainstBytes(const Bitmap8& bitmap, const uint8_t* data, size_t size) {
    FuzzCheck(bitmap.width >= 0 && bitmap.width <= Bitmap8MaxSide, "width outside 0..32767");
    FuzzCheck(bitmap.height >= 0 && bitmap.height <= Bitmap8MaxSide, "height outside 0..32767");
    // 14 bytes of file header and 40 of info header; checked first because the fields below are
    // read as far as byte 49.
    FuzzCheck(size >= 54, "accepted without the headers");
    // Held in 64 bits so that sums such as 14 + infoSize cannot wrap at 2^32.
    const uint64_t offBits = FuzzU32(data + 10);
    const uint64_t infoSize = FuzzU32(data + 14);
    // A negative stored height marks rows kept top first; bitmap.height is never negative, so the
    // sign has to come from the file.
    const bool topDown = static_cast<int32_t>(FuzzU32(data + 22)) < 0;
    const uint32_t colourCount = FuzzU32(data + 46);
    // 0 or more than 256 counts as a full table of 256; 16 stays 16.
    const uint64_t entries = colourCount == 0 || colourCount > 256 ? 256 : colourCount;
    const uint64_t width = static_cast<uint64_t>(bitmap.width);
    const uint64_t height = static_cast<uint64_t>(bitmap.height);
    // File rows are padded to 4 bytes, so width 5 gives 8, while bitmap.pixels is packed at width
    // bytes a row.
    const uint64_t stride = (width + 3) / 4 * 4;
    const uint64_t tableStart = 14 + infoSize;
    FuzzCheck(tableStart + 4 * entries <= offBits, "colour table overlaps the pixels");
    FuzzCheck(offBits <= size, "pixels start beyond the file");
    if (width > 0 && height > 0) {
        // The last row needs no padding: 5 x 3 takes 2 * 8 + 5 = 21 bytes from offBits.
        FuzzCheck(offBits + (height - 1) * stride + width <= size, "pixels beyond the file");
    }
    for (uint64_t row = 0; row < height; ++row) {
        // Bottom-up with height 3, row 0 comes from stored row 2.
        const uint64_t stored = topDown ? row : height - 1 - row;
        FuzzCheck(
            std::memcmp(bitmap.pixels + row * width, data + offBits + stored * stride, width) == 0,
            "a pixel row differs from the file");
    }
    // Entries past the file's count must be black; the fourth byte of a file entry is not
    // compared.
    for (uint64_t i = 0; i < 256; ++i) {
        uint8_t blueGreenRed[3] = {0, 0, 0};
        if (i < entries) {
            std::memcpy(blueGreenRed, data + tableStart + 4 * i, 3);
        }
        FuzzCheck(bitmap.palette[3 * i + 0] == blueGreenRed[2], "palette red");
        FuzzCheck(bitmap.palette[3 * i + 1] == blueGreenRed[1], "palette green");
        FuzzCheck(bitmap.palette[3 * i + 2] == blueGreenRed[0], "palette blue");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fileReason;
    std::string memoryReason;
    Bitmap8* fromFile = LoadBitmap8(FuzzInputFile(data, size), &fileReason);
    Bitmap8* fromMemory = DecodeBitmap8(data, size, &memoryReason);
    FuzzCheck((fromFile == nullptr) == (fromMemory == nullptr), "file and memory disagree");
    FuzzCheck(fileReason == memoryReason, "file and memory give different reasons");
    FuzzCheck((fromFile == nullptr) != fileReason.empty(), "a rejection without a reason");
    if (fromFile != nullptr) {
        CheckAgainstBytes(*fromFile, data, size);
        FuzzCheck(fromFile->width == fromMemory->width && fromFile->height == fromMemory->height,
                  "file and memory sizes differ");
        const size_t bytes =
            768 + static_cast<size_t>(fromFile->width) * static_cast<size_t>(fromFile->height);
        // One comparison runs over the palette's 768 bytes and on through the pixels behind them:
        // 4 x 2 compares 776.
        FuzzCheck(std::memcmp(fromFile->palette, fromMemory->palette, bytes) == 0,
                  "file and memory contents differ");
    }
    ReleaseBitmap8(fromFile);
    ReleaseBitmap8(fromMemory);
    return 0;
}
