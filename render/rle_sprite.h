#pragma once
// Run-length sprites. See rle_sprite.cpp for the byte format of the runs.

#include <cstdint>

// One heap block: this header, then the row table (height pointers), then the
// run data, allocated once at its exact size and released as one.
struct RleSprite {
    int32_t width;
    int32_t height;
    uint8_t** rows;  // rows[r]: first run of row r, row 0 the top row
};

// pixels: height rows of width bytes, top row first. Pixels equal to key are
// transparent. Yields null for a size no sprite can have (above 32767 or below
// 0); no memory for its block ends the program (render/out_of_memory.h).
RleSprite* EncodeSprite(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key);

// The sprite of the same image flipped left to right.
RleSprite* EncodeSpriteMirrored(const uint8_t* pixels, int32_t width, int32_t height, uint8_t key);

// Releases the one block; null is allowed.
void ReleaseSprite(RleSprite* sprite);
