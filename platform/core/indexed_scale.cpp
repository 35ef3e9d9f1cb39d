#include "platform/core/indexed_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// One row of the frame, scaled: each frame pixel is looked up once and
// written as its run. Stores is a fixed count of writes per frame pixel, at
// least the longest run: the writes past a run land where the next run
// starts and are written again by it, so the inner loop has no branch. Near
// the row's end, where those writes would pass it, the exact loop finishes;
// with Stores 0 it does the whole row.
template <int Stores>
void ScaleRow(const uint8_t* in, const uint32_t* colours, const int32_t* runs, int32_t frameWidth,
              uint32_t* out, int32_t width) {
    uint32_t* const end = out + width;
    int32_t x = 0;
    for (; Stores > 0 && x < frameWidth && end - out >= Stores; ++x) {
        const uint32_t colour = colours[in[x]];
        for (int k = 0; k < Stores; ++k) out[k] = colour;
        out += runs[x];
    }
    for (; x < frameWidth; ++x) {
        const uint32_t colour = colours[in[x]];
        for (int32_t k = 0; k < runs[x]; ++k) *out++ = colour;
    }
}

}  // namespace

bool ScaleMap::Fit(const FrameRectangle& rectangle, int32_t width, int32_t height) {
    if (rectangle.x == shown.x && rectangle.y == shown.y && rectangle.w == shown.w &&
        rectangle.h == shown.h && width == frameWidth && height == frameHeight) {
        return false;
    }
    shown = rectangle;
    frameWidth = width;
    frameHeight = height;
    columns.resize(size_t(std::max(0, shown.w)));
    rows.resize(size_t(std::max(0, shown.h)));
    int32_t frameX = 0;
    int32_t frameY = 0;
    for (int32_t i = 0; i < shown.w; ++i) {
        OutputToFrame(shown, width, height, shown.x + i, shown.y, &frameX, &frameY);
        columns[size_t(i)] = frameX;
    }
    for (int32_t j = 0; j < shown.h; ++j) {
        OutputToFrame(shown, width, height, shown.x, shown.y + j, &frameX, &frameY);
        rows[size_t(j)] = frameY;
    }
    runs.assign(size_t(std::max(0, width)), 0);
    for (const int32_t column : columns) ++runs[size_t(column)];
    longestRun = runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
    return true;
}

void ScaleIndexed(const IndexedFrame& frame, const uint32_t* colours, const ScaleMap& map,
                  const PixelTarget& target) {
    const FrameRectangle& shown = map.Shown();
    const int32_t* columns = map.Columns().data();
    const int32_t* rows = map.Rows().data();
    const int32_t* runs = map.Runs().data();
    const int32_t longest = map.LongestRun();
    uint32_t* previous = nullptr;
    for (int32_t j = 0; j < shown.h; ++j) {
        uint32_t* out = target.pixels + ptrdiff_t(shown.y + j) * target.pitch + shown.x;
        if (previous != nullptr && rows[j] == rows[j - 1]) {
            std::memcpy(out, previous, size_t(shown.w) * 4);
        } else {
            const uint8_t* in = frame.indices + ptrdiff_t(rows[j]) * frame.pitch;
            if (longest <= 1) {
                for (int32_t i = 0; i < shown.w; ++i) out[i] = colours[in[columns[i]]];
            } else if (longest <= 2) {
                ScaleRow<2>(in, colours, runs, frame.width, out, shown.w);
            } else if (longest <= 4) {
                ScaleRow<4>(in, colours, runs, frame.width, out, shown.w);
            } else if (longest <= 8) {
                ScaleRow<8>(in, colours, runs, frame.width, out, shown.w);
            } else {
                ScaleRow<0>(in, colours, runs, frame.width, out, shown.w);
            }
        }
        previous = out;
    }
}

void FillOutside(const PixelTarget& target, const FrameRectangle& shown, uint32_t colour) {
    const int32_t top = std::clamp(shown.y, 0, target.height);
    const int32_t bottom = std::clamp(shown.y + shown.h, top, target.height);
    const int32_t left = std::clamp(shown.x, 0, target.width);
    const int32_t right = std::clamp(shown.x + shown.w, left, target.width);
    for (int32_t y = 0; y < target.height; ++y) {
        uint32_t* row = target.pixels + ptrdiff_t(y) * target.pitch;
        if (y < top || y >= bottom) {
            std::fill(row, row + target.width, colour);
        } else {
            std::fill(row, row + left, colour);
            std::fill(row + right, row + target.width, colour);
        }
    }
}
