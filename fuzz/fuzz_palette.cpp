// The palette reader: file and memory agree; an accepted palette is the
// file's first 768 bytes.

#include <cstring>
#include <string>

#include "assets/data_files.h"
#include "fuzz/fuzz_input.h"

// Runs the same bytes through LoadPalette and DecodePalette and requires the same verdict and the
// same reason text from both. Each accepted result is then compared with the input, and both are
// released at the end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fileReason;
    std::string memoryReason;
    uint8_t* fromFile = LoadPalette(FuzzInputFile(data, size), &fileReason);
    uint8_t* fromMemory = DecodePalette(data, size, &memoryReason);
    FuzzCheck((fromFile == nullptr) == (fromMemory == nullptr), "file and memory disagree");
    FuzzCheck(fileReason == memoryReason, "file and memory give different reasons");
    // Length alone decides: 767 bytes must be refused, while 768 or more must be accepted, with
    // extra bytes ignored.
    FuzzCheck((fromFile == nullptr) == (size < PaletteBytes),
              "accepted exactly when 768 bytes are there");
    for (uint8_t* palette : {fromFile, fromMemory}) {
        if (palette != nullptr) {
            FuzzCheck(std::memcmp(palette, data, PaletteBytes) == 0,
                      "palette differs from the file");
        }
    }
    ReleasePalette(fromFile);
    ReleasePalette(fromMemory);
    return 0;
}
