/*
 * Loads a palette block of PaletteBytes bytes from a file or from memory, with ReadPalette as the
 * one reader behind both.
 */
#include <cstdlib>

#include "assets/byte_reader.h"
#include "assets/data_files.h"

namespace {

uint8_t* ReadPalette(ByteReader* in) {
    if (!Announce(in, PaletteBytes)) {
        return nullptr;
    }
    auto* palette = static_cast<uint8_t*>(AllocateBlock(in, PaletteBytes));
    if (palette == nullptr) {
        return nullptr;
    }
    // After a failed read the block is still owned here, so it is freed before null is returned.
    if (!ReadBytes(in, palette, PaletteBytes)) {
        std::free(palette);
        return nullptr;
    }
    return palette;
}

}  // namespace

uint8_t* LoadPalette(const char* fileName, std::string* reason) {
    return DecodeFile(fileName, reason, ReadPalette);
}

uint8_t* DecodePalette(const uint8_t* bytes, size_t size, std::string* reason) {
    return DecodeMemory(bytes, size, reason, ReadPalette);
}

// std::free accepts null, so a failed load may be released too.
void ReleasePalette(uint8_t* palette) { std::free(palette); }
