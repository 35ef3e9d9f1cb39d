#include "render/draw_tally.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/rle_sprite.h"

DrawTally::DrawTally(int32_t width, int32_t height)
    : width(std::max(width, 0)),
      height(std::max(height, 0)),
      counts(new (std::nothrow) uint8_t[static_cast<size_t>(this->width) * this->height]()),
      painterWrites(0),
      insertions(0) {}

DrawTally::~DrawTally() { delete[] counts; }

void DrawTally::Clear() {
    if (counts != nullptr) std::memset(counts, 0, static_cast<size_t>(width) * height);
    painterWrites = 0;
    insertions = 0;
}

namespace {

void AddRun(DrawTally& tally, int64_t row, int64_t x0, int64_t x1) {
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, tally.width);
    if (x1 <= x0) return;
    ++tally.insertions;
    tally.painterWrites += x1 - x0;
    if (tally.counts == nullptr) return;
    uint8_t* count = tally.counts + row * tally.width;
    for (int64_t x = x0; x < x1; ++x)
        if (count[x] < 255) ++count[x];
}

}  // namespace

void DrawTally::AddImage(int32_t x, int32_t y, int16_t w, int16_t h) {
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + h, height);
    for (int64_t row = y0; row < y1; ++row) AddRun(*this, row, x, int64_t{x} + w);
}

void DrawTally::AddSprite(int32_t x, int32_t y, const RleSprite& sprite) {
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{y} + sprite.height, height);
    for (int64_t row = y0; row < y1; ++row) {
        const uint8_t* next = sprite.rows[row - y];
        int64_t at = x;
        for (int64_t covered = 0; covered < sprite.width;) {
            const SpriteRun run = ReadSpriteRun(next);
            next = run.next;
            at += run.skip;
            if (run.count > 0) AddRun(*this, row, at, at + run.count);
            at += run.count;
            covered += run.skip + run.count;
        }
    }
}
