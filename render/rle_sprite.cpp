// Run format. An RleSprite is one malloc'd block:
//
//   RleSprite header | row table: height pointers | run data
//
// Each row is a sequence of runs, packed with nothing between them and rows
// following one another top to bottom:
//
//   offset 0  int16 skip    transparent pixels before the literals
//   offset 2  int16 count   literal (opaque) pixels
//   offset 4  count bytes   the literals, in the left-to-right order drawn
//
// The next run begins 4 + count bytes later, at any byte address, so the two
// int16 fields are read and written with memcpy in the machine's byte order;
// the record never leaves memory. Per row: skip + count over its runs adds up
// to width; every run covers at least one pixel; only the first run can have
// skip 0 and only the last count 0 (the key pixels at the row's right end, so
// a row ending opaque has no such run). A key-only row is the single run
// (width, 0), a row without key pixels the single run (0, width). When width
// is 0 rows have no runs and every row table entry points at the end of the
// run data. Widths and heights above 32767 are refused, since skip and count
// are int16.

#include "render/rle_sprite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "render/out_of_memory.h"
#include "render/span.h"
#include "render/span_display.h"
#include "render/span_locate.h"

namespace {

constexpr size_t RunHeaderBytes = 4;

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
            for (int32_t i = 0; i < count; ++i) run[RunHeaderBytes + i] = pixelAt(literalFrom + i);
        }
        bytes += RunHeaderBytes + static_cast<size_t>(count);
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

// A row's walk ends at the first run that reaches the clipped right edge; the
// runs beyond it are never read. The last run of a row always brings the
// cursor to x + width >= x1, so the walk never passes a row's end.
//
// A sprite that lies wholly between the left and right edges (all of the
// demo's but the sweeping ones at the ends of their sweep) needs no clipping
// per run and takes the short loop here; the others go out of line, so that
// this loop keeps its registers.
void SpanDisplay::DrawSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority) {
    const int32_t spriteWidth = sprite->width;
    if (x < 0 || int64_t{x} + spriteWidth > width) {
        DrawClippedSprite(x, y, sprite, priority);
        return;
    }
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite->height, height);
    if (spriteWidth == 0 || y1 <= y0) return;

    const int32_t right = x + spriteWidth;
    span_locate::FreeSpans free = span_locate::OpenFreeSpans(*pool);
    uint8_t* const* runs = sprite->rows + (y0 - y);
    uint8_t* const* const lastRowRuns = sprite->rows + (sprite->height - 1);
    Span** const lastCursor = cursors + y1;
    for (Span** cursorOfRow = cursors + y0; cursorOfRow != lastCursor; ++cursorOfRow, ++runs) {
        Span*& cursor = *cursorOfRow;
        const uint8_t* run = *runs;
        // Rows are packed, so a row's runs end where the next row's begin; the
        // last row's end is known only from its runs.
        const uint8_t* const rowEnd = runs != lastRowRuns ? runs[1] : nullptr;
        int32_t at = x;
        do {
            int16_t skip;
            int16_t count;
            std::memcpy(&skip, run, 2);
            std::memcpy(&count, run + 2, 2);
            const uint8_t* const literals = run + RunHeaderBytes;
            run = literals + count;
            at += skip;
            if (count > 0) {
                const int32_t end = at + count;
                if (!(free.next < free.roomForTwo &&
                      span_locate::InsertInOneSpan(cursor, at, end, literals, priority, free.next)))
                    free = InsertFromDraw(free, static_cast<int32_t>(cursorOfRow - cursors), at,
                                          end, literals, priority);
                at = end;
                // All that is left is the row's transparent end (a run of
                // count 0 is the last of its row): it would draw nothing.
                if (run + RunHeaderBytes == rowEnd) break;
            }
        } while (at < right);
    }
    span_locate::CloseFreeSpans(*pool, free);
}

__attribute__((noinline)) void SpanDisplay::DrawClippedSprite(int32_t x, int32_t y,
                                                              const RleSprite* sprite,
                                                              int8_t priority) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t x1 = std::min<int64_t>(int64_t{x} + sprite->width, width);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite->height, height);
    if (x1 <= x0 || y1 <= y0) return;

    span_locate::FreeSpans free = span_locate::OpenFreeSpans(*pool);
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* run = sprite->rows[row - y];
        int64_t cursor = x;
        do {
            int16_t skip;
            int16_t count;
            std::memcpy(&skip, run, 2);
            std::memcpy(&count, run + 2, 2);
            cursor += skip + count;
            if (count > 0) {
                const int64_t literalStart = cursor - count;
                const int32_t left = static_cast<int32_t>(std::max<int64_t>(literalStart, 0));
                const int32_t right = static_cast<int32_t>(std::min<int64_t>(cursor, width));
                if (left < right) {
                    const uint8_t* const literals = run + RunHeaderBytes + (left - literalStart);
                    if (!(free.next < free.roomForTwo &&
                          span_locate::InsertInOneSpan(cursors[row], left, right, literals,
                                                       priority, free.next)))
                        free = InsertFromDraw(free, static_cast<int32_t>(row), left, right,
                                              literals, priority);
                }
            }
            run += RunHeaderBytes + static_cast<size_t>(count);
        } while (cursor < x1);
    }
    span_locate::CloseFreeSpans(*pool, free);
}
