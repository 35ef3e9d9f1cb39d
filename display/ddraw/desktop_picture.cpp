#include "display/ddraw/desktop_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The frame index under the centre of pixel `at` of a run of `shownLength`
// pixels showing `frameLength`: floor((at + 1/2) * frameLength / shownLength).
int32_t Sample(int64_t at, int64_t shownLength, int64_t frameLength) {
    return static_cast<int32_t>(((2 * at + 1) * frameLength) / (2 * shownLength));
}

}  // namespace

bool DesktopPicture::Fit(int32_t screenWidth, int32_t screenHeight, int32_t width,
                         int32_t height, PictureFit fit) {
    if (screenWidth <= 0 || screenHeight <= 0 || width <= 0 || height <= 0) return false;
    frameWidth = width;
    frameHeight = height;
    // Full width when the screen is relatively taller than the frame, else
    // full height; the other side keeps the aspect, rounded down.
    if (int64_t{screenWidth} * height <= int64_t{screenHeight} * width) {
        shown.w = screenWidth;
        shown.h = static_cast<int32_t>(int64_t{screenWidth} * height / width);
    } else {
        shown.h = screenHeight;
        shown.w = static_cast<int32_t>(int64_t{screenHeight} * width / height);
    }
    shown.w = std::max(shown.w, 1);
    shown.h = std::max(shown.h, 1);
    if (fit == PictureFit::WholeFactor && shown.w >= width && shown.h >= height) {
        // Whatever holds the frame k times fits inside the aspect's rectangle.
        const int32_t factor = std::min(shown.w / width, shown.h / height);
        shown.w = width * factor;
        shown.h = height * factor;
    }
    shown.x = (screenWidth - shown.w) / 2;
    shown.y = (screenHeight - shown.h) / 2;
    stride = (shown.w + 3) & ~3;
    columns.resize(static_cast<size_t>(shown.w));
    rows.resize(static_cast<size_t>(shown.h));
    for (int32_t c = 0; c < shown.w; ++c) columns[size_t(c)] = Sample(c, shown.w, frameWidth);
    for (int32_t r = 0; r < shown.h; ++r) rows[size_t(r)] = Sample(r, shown.h, frameHeight);
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(shown.h), 0);
    return true;
}

void DesktopPicture::ScreenToFrame(int32_t x, int32_t y, int32_t* frameX, int32_t* frameY) const {
    const int32_t c = std::clamp(x - shown.x, 0, shown.w - 1);
    const int32_t r = std::clamp(y - shown.y, 0, shown.h - 1);
    *frameX = columns[size_t(c)];
    *frameY = rows[size_t(r)];
}

void DesktopPicture::Scale(const uint8_t* frame, int32_t frameStride) {
    for (int32_t r = 0; r < shown.h; ++r) {
        uint8_t* target = pixels.data() + size_t(r) * size_t(stride);
        // Rows that sample the same frame row are copies of the first.
        if (r > 0 && rows[size_t(r)] == rows[size_t(r) - 1]) {
            std::memcpy(target, target - stride, size_t(shown.w));
            continue;
        }
        const uint8_t* source = frame + ptrdiff_t(rows[size_t(r)]) * frameStride;
        for (int32_t c = 0; c < shown.w; ++c) target[c] = source[columns[size_t(c)]];
    }
}
