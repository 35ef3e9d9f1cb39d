/*
 * Draws an 8-bit frame into a 32-bit target, stretched to a rectangle, and fills the rest of the
 * target with one colour. The scale map keeps the frame column and row behind each output column
 * and row, so drawing needs only table lookups. Fit must run before ScaleIndexed whenever the
 * rectangle or the frame size changes. ScaleIndexed does not clip, so its rectangle must lie
 * inside the target; FillOutside does clip.
 */
#include "platform/sdl/indexed_scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Returns true when the tables were rebuilt, false when the old ones still apply.
bool ScaleMap::Fit(const FrameRectangle& rectangle, int32_t width, int32_t height) {
    if (rectangle.x == shown.x && rectangle.y == shown.y && rectangle.w == shown.w &&
        rectangle.h == shown.h && width == frameWidth && height == frameHeight) {
        return false;
    }
    shown = rectangle;
    frameWidth = width;
    frameHeight = height;
    // A negative size would turn into a huge size_t, so it counts as empty.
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
    return true;
}

void ScaleIndexed(const IndexedFrame& frame, const uint32_t* colours, const ScaleMap& map,
                  const PixelTarget& target) {
    const FrameRectangle& shown = map.Shown();
    const int32_t* columns = map.Columns().data();
    const int32_t* rows = map.Rows().data();
    uint32_t* previous = nullptr;
    for (int32_t j = 0; j < shown.h; ++j) {
        uint32_t* out = target.pixels + ptrdiff_t(shown.y + j) * target.pitch + shown.x;
        // When enlarging, neighbouring output rows often share a frame row: at twice the size rows
        // run 0, 0, 1, 1, and each second one is copied instead of looked up again.
        if (previous != nullptr && rows[j] == rows[j - 1]) {
            std::memcpy(out, previous, size_t(shown.w) * 4);
        } else {
            const uint8_t* in = frame.indices + ptrdiff_t(rows[j]) * frame.pitch;
            for (int32_t i = 0; i < shown.w; ++i) out[i] = colours[in[columns[i]]];
        }
        previous = out;
    }
}

void FillOutside(const PixelTarget& target, const FrameRectangle& shown, uint32_t colour) {
    const int32_t top = std::clamp(shown.y, 0, target.height);
    // Clamping from top up keeps bottom from falling below it. A rectangle at y 500 on a target
    // 480 high gives 480 for both, so every row is filled whole.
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
