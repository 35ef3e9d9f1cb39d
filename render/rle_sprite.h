#pragma once
// Run-length sprites and the byte format of their runs; this header is the one
// owner of that format, and everything that walks runs reads them through
// ReadSpriteRun below.
//
// An RleSprite is one malloc'd block:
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
// Invariants:
//   - the next run begins 4 + count bytes later, at any byte address, so skip
//     and count are read and written with memcpy in the machine's byte order;
//     the record never leaves memory;
//   - per row, skip + count over its runs adds up to width, and every run
//     covers at least one pixel;
//   - only the first run of a row can have skip 0 and only the last count 0
//     (the key pixels at the row's right end; a row ending opaque has no such
//     run), so a run of count 0 is a header alone and ends its row;
//   - a key-only row is the single run (width, 0), a row without key pixels
//     the single run (0, width);
//   - when width is 0 rows have no runs and every row table entry points at
//     the end of the run data;
//   - widths and heights are at most 32767, since skip and count are int16.

#include <cstddef>
#include <cstdint>
#include <cstring>

// One heap block: this header, then the row table (height pointers), then the
// run data, allocated once at its exact size and released as one.
struct RleSprite {
    int32_t width;
    int32_t height;
    uint8_t** rows;  // rows[r]: first run of row r, row 0 the top row
};

constexpr size_t SpriteRunHeaderBytes = 4;

// One run as read from its first byte.
struct SpriteRun {
    int32_t skip;             // transparent pixels before the literals
    int32_t count;            // literal pixels
    const uint8_t* literals;  // count bytes, left to right
    const uint8_t* next;      // the following run: of this row, or the next row's first
};

// Reads the run at run, which must be the start of a run of a sprite's row.
inline SpriteRun ReadSpriteRun(const uint8_t* run) {
    int16_t skip;
    int16_t count;
    std::memcpy(&skip, run, 2);
    std::memcpy(&count, run + 2, 2);
    const uint8_t* const literals = run + SpriteRunHeaderBytes;
    return {skip, count, literals, literals + count};
}

// True when all of the row that follows run is its transparent end: the next
// run is a header alone (count 0) that reaches rowEnd, the first byte after
// the row's runs. Drawing that run would change nothing.
inline bool OnlyTransparentEndFollows(const SpriteRun& run, const uint8_t* rowEnd) {
    return run.next + SpriteRunHeaderBytes == rowEnd;
}

// pixels: height rows of width bytes, top row first. Pixels equal to key are
// transparent. Yields null for a size no sprite can have (above 32767 or below
// 0); no memory for its block ends the program (base/out_of_memory.h).
RleSprite* EncodeSprite(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key);

// The sprite of the same image flipped left to right.
RleSprite* EncodeSpriteMirrored(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key);

// Releases the one block; null is allowed.
void ReleaseSprite(RleSprite* sprite);
