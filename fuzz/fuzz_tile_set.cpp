// The tile set reader: file and memory agree, and an accepted set holds its
// header fields and, unchanged, the bytes that follow the 4-byte header.

#include <cstring>
#include <string>

#include "assets/data_files.h"
#include "fuzz/fuzz_input.h"

// Decodes the input by both routes, compares verdicts and reasons, then holds each accepted set
// against the raw bytes: two shift bytes, a 16-bit count, then pixels. The order of the checks
// matters, since the count and the shifts must be within limits before the byte total computed
// from them means anything, and that total must fit the input before it bounds the comparison.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fileReason;
    std::string memoryReason;
    TileSet* fromFile = LoadTileSet(FuzzInputFile(data, size), &fileReason);
    TileSet* fromMemory = DecodeTileSet(data, size, &memoryReason);
    FuzzCheck((fromFile == nullptr) == (fromMemory == nullptr), "file and memory disagree");
    FuzzCheck(fileReason == memoryReason, "file and memory give different reasons");
    FuzzCheck((fromFile == nullptr) != fileReason.empty(), "a rejection without a reason");
    for (TileSet* tiles : {fromFile, fromMemory}) {
        if (tiles == nullptr) {
            continue;
        }
        FuzzCheck(size >= 4 && tiles->widthShift == data[0] && tiles->heightShift == data[1] &&
                      tiles->count == FuzzI16(data + 2),
                  "header fields differ from the file");
        FuzzCheck(tiles->count > 0 && tiles->widthShift + tiles->heightShift < 31,
                  "limits not kept");
        // Each tile takes 2^(widthShift + heightShift) bytes: shifts 4 and 3 with count 2 give 2
        // << 7 = 256, so the input needs at least 260.
        const uint64_t bytes = uint64_t(tiles->count) << (tiles->widthShift + tiles->heightShift);
        FuzzCheck(bytes < (uint64_t{1} << 31) && 4 + bytes <= size,
                  "tiles beyond the limit or the file");
        FuzzCheck(std::memcmp(tiles->pixels, data + 4, bytes) == 0, "tiles differ from the file");
    }
    ReleaseTileSet(fromFile);
    ReleaseTileSet(fromMemory);
    return 0;
}
