// The encoders of run-length sprites; the run format they write is described,
// and read, in render/rle_sprite.h.

#include "render/rle_sprite.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/out_of_memory.h"
#include "render/span.h"

namespace {

enum class Direction { LeftToRight, Mirrored };

// Splits one image row into runs and returns their size in bytes; writes them
// at out unless out is null (the size pass). Position j of the row being split
// is the image pixel j, or width - 1 - j when mirrored; each scan tests
// j < width before it reads.
size_t SplitRow(const uint8_t* row, int32_t width, uint8_t key, Direction direction,
                uint8_t* out) {
    auto pixelAt = [&](int32_t j) {
        return direction == Direction::LeftToRight ? row[j] : row[width - 1 - j];
    };
    size_t bytes = 0;
    int32_t j = 0;
    while (j < width) {
        const int32_t skipFrom = j;
        while (j < width && pixelAt(j) == key) ++j;
        const int32_t literalFrom = j;
        while (j < width && pixelAt(j) != key) ++j;
        const int16_t skip = static_cast<int16_t>(literalFrom - skipFrom);
        const int16_t count = static_cast<int16_t>(j - literalFrom);
        if (out != nullptr) {
            uint8_t* run = out + bytes;
            std::memcpy(run, &skip, 2);
            std::memcpy(run + 2, &count, 2);
            uint8_t* const literals = run + SpriteRunHeaderBytes;
            for (int32_t i = 0; i < count; ++i) literals[i] = pixelAt(literalFrom + i);
        }
        bytes += SpriteRunHeaderBytes + static_cast<size_t>(count);
    }
    return bytes;
}

static_assert(sizeof(RleSprite) % alignof(uint8_t*) == 0,
              "the row table follows the header and must be pointer-aligned");

RleSprite* Encode(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key,
                  Direction direction) {
    if (width < 0 || width > MaxSpanCoordinate || height < 0 || height > MaxSpanCoordinate)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(width);
    size_t runBytes = 0;
    for (int32_t r = 0; r < height; ++r)
        runBytes += SplitRow(pixels + r * rowBytes, width, key, direction, nullptr);

    const size_t tableBytes = static_cast<size_t>(height) * sizeof(uint8_t*);
    const size_t blockBytes = sizeof(RleSprite) + tableBytes + runBytes;
    void* block = std::malloc(blockBytes);
    if (block == nullptr) StopOutOfMemory("encoding a sprite", static_cast<int64_t>(blockBytes));

    uint8_t* bytes = static_cast<uint8_t*>(block);
    uint8_t** table = reinterpret_cast<uint8_t**>(bytes + sizeof(RleSprite));
    RleSprite* sprite = new (block) RleSprite{width, height, table};
    uint8_t* write = bytes + sizeof(RleSprite) + tableBytes;
    for (int32_t r = 0; r < height; ++r) {
        table[r] = write;
        write += SplitRow(pixels + r * rowBytes, width, key, direction, write);
    }
    return sprite;
}

}  // namespace

RleSprite* EncodeSprite(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key) {
    return Encode(pixels, width, height, key, Direction::LeftToRight);
}

RleSprite* EncodeSpriteMirrored(const uint8_t* pixels, int32_t width, int32_t height,
                                uint8_t key) {
    return Encode(pixels, width, height, key, Direction::Mirrored);
}

void ReleaseSprite(RleSprite* sprite) { std::free(sprite); }
