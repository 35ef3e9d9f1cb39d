/*
 * Reads a tile set, a four-byte header of two size shifts and a count followed by the pixels, into
 * one heap block that starts with the TileSet itself. File and memory input share one reader. Tile
 * sides are powers of two, so byte sizes and offsets come from shifts.
 */
#include <cstdlib>
#include <new>

#include "assets/byte_reader.h"
#include "assets/data_files.h"

namespace {

constexpr int64_t TileSetHeaderBytes = 4;
constexpr int OffsetBits = 31;  // tile byte offsets are 32-bit signed

TileSet* ReadTileSet(ByteReader* in) {
    if (!Announce(in, TileSetHeaderBytes)) {
        return nullptr;
    }
    const uint8_t widthShift = ReadU8(in);
    const uint8_t heightShift = ReadU8(in);
    const int16_t count = ReadI16(in);
    if (in->failed) {
        return nullptr;
    }
    if (count <= 0) {
        FailReading(in, "tile count " + std::to_string(count) + " is not positive");
        return nullptr;
    }
    // Decided on the shifts first, so the shift below stays within 64 bits.
    const int tileShift = widthShift + heightShift;
    // The count is shifted by at most 30 here. Shifts 4 and 4 with 100 tiles give 25600 bytes; 15
    // and 15 with 2 tiles give exactly 2^31 and are refused.
    if (tileShift >= OffsetBits || (int64_t{count} << tileShift) >= (int64_t{1} << OffsetBits)) {
        FailReading(in, "count " + std::to_string(count) + " x 2^(widthShift " +
                            std::to_string(widthShift) + " + heightShift " +
                            std::to_string(heightShift) +
                            ") bytes of tiles is not below 2^31, the limit of 32-bit offsets");
        return nullptr;
    }
    const int64_t tileBytes = int64_t{count} << tileShift;
    if (!Announce(in, TileSetHeaderBytes + tileBytes)) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(AllocateBlock(in, int64_t{sizeof(TileSet)} + tileBytes));
    if (block == nullptr) {
        return nullptr;
    }
    // The pixels are single bytes, so they can follow the header without alignment padding.
    auto* tileSet = new (block) TileSet{widthShift, heightShift, count, block + sizeof(TileSet)};
    if (!ReadBytes(in, tileSet->pixels, tileBytes)) {
        std::free(block);
        return nullptr;
    }
    return tileSet;
}

}  // namespace

TileSet* LoadTileSet(const char* fileName, std::string* reason) {
    return DecodeFile(fileName, reason, ReadTileSet);
}

TileSet* DecodeTileSet(const uint8_t* bytes, size_t size, std::string* reason) {
    return DecodeMemory(bytes, size, reason, ReadTileSet);
}

// Relies on the reader's limits on count and shifts, which keep this sum well inside 64 bits.
int64_t TileSetFileBytes(const TileSet& tileSet) {
    return TileSetHeaderBytes +
           (int64_t{tileSet.count} << (tileSet.widthShift + tileSet.heightShift));
}

// pixels points into the same block and must not be freed separately.
void ReleaseTileSet(TileSet* tileSet) { std::free(tileSet); }
