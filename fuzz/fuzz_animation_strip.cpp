// The animation strip reader: file and memory agree; an accepted strip holds
// the file's ten frames in order.

#include <cstring>
#include <string>

#include "assets/data_files.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string fileReason;
    std::string memoryReason;
    AnimationStrip* fromFile = LoadAnimationStrip(FuzzInputFile(data, size), &fileReason);
    AnimationStrip* fromMemory = DecodeAnimationStrip(data, size, &memoryReason);
    FuzzCheck((fromFile == nullptr) == (fromMemory == nullptr), "file and memory disagree");
    FuzzCheck(fileReason == memoryReason, "file and memory give different reasons");
    // A longer input is accepted too, its extra bytes ignored; one byte short of ten frames must
    // be refused. Passing this also bounds the reads of data below.
    FuzzCheck((fromFile == nullptr) == (size < size_t{AnimationFrames} * AnimationFrameBytes),
              "accepted exactly when ten frames are there");
    // Both pointers are null after a refusal, which the first check made sure of, so the loop then
    // compares nothing.
    for (AnimationStrip* strip : {fromFile, fromMemory}) {
        if (strip == nullptr) {
            continue;
        }
        for (int f = 0; f < AnimationFrames; ++f) {
            // Frames lie back to back with no header: frame 3 starts at 3 * AnimationFrameBytes.
            FuzzCheck(std::memcmp(strip->frames[f], data + f * AnimationFrameBytes,
                                  AnimationFrameBytes) == 0,
                      "a frame differs from the file");
        }
    }
    ReleaseAnimationStrip(fromFile);
    ReleaseAnimationStrip(fromMemory);
    return 0;
}
