/*
 * Places a frame on a larger output and maps output points back to frame pixels. The two FitFrame
 * overloads choose the centred rectangle; OutputToFrame inverts that scaling one axis at a time,
 * so it must be given the rectangle that was shown. Products are widened to 64 bits before any
 * division.
 */
#include "platform/core/letterbox.h"

#include <algorithm>

namespace {

// Nearest-neighbour scaling samples the source at the centre of each output
// pixel; mapping the centre too keeps the pointer on the pixel it covers.
int32_t OutputToFrameAxis(int32_t position, int32_t shownStart, int32_t shownLength,
                          int32_t frameLength) {
    // Also keeps an empty rectangle from causing a division by zero below.
    if (position < shownStart || shownLength <= 0) return 0;
    const int64_t offset = int64_t{position} - shownStart;
    // The centre is offset + 1/2, doubled to stay in integers: 2 frame pixels shown over 3 give
    // 2/6, 6/6 and 10/6, so 0, 1, 1.
    const int64_t mapped = (offset * 2 + 1) * frameLength / (int64_t{shownLength} * 2);
    return mapped >= frameLength ? frameLength - 1 : static_cast<int32_t>(mapped);
}

}  // namespace

FrameRectangle FitFrame(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                        int32_t frameHeight) {
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) {
        return FrameRectangle{0, 0, 0, 0};
    }
    int64_t w;
    // For 640x480 on 1920x1080 the height limits: h = 1080, w = 1440, x = 240.
    int64_t h;
    // Compare the aspects crosswise so that no rounding decides which side fits.
    if (int64_t{outputWidth} * frameHeight <= int64_t{outputHeight} * frameWidth) {
        w = outputWidth;
        h = int64_t{outputWidth} * frameHeight / frameWidth;
    } else {
        h = outputHeight;
        w = int64_t{outputHeight} * frameWidth / frameHeight;
    }
    return FrameRectangle{static_cast<int32_t>((outputWidth - w) / 2),
                          static_cast<int32_t>((outputHeight - h) / 2), static_cast<int32_t>(w),
                          static_cast<int32_t>(h)};
}

FrameRectangle FitFrame(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                        int32_t frameHeight, FrameFit fit) {
    const FrameRectangle largest = FitFrame(outputWidth, outputHeight, frameWidth, frameHeight);
    // Below 1:1 the whole factor would be 0 and the rectangle empty.
    if (fit == FrameFit::Aspect || largest.w < frameWidth || largest.h < frameHeight) {
        return largest;
    }
    // Whatever holds the frame k times fits inside the aspect's rectangle.
    const int32_t factor = std::min(largest.w / frameWidth, largest.h / frameHeight);
    // 640x480 on 1920x1080: min(1440 / 640, 1080 / 480) = 2, so 1280x960 at (320, 60).
    const int32_t w = frameWidth * factor;
    const int32_t h = frameHeight * factor;
    return FrameRectangle{(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

void OutputToFrame(const FrameRectangle& shown, int32_t frameWidth, int32_t frameHeight, int32_t x,
                   int32_t y, int32_t* frameX, int32_t* frameY) {
    *frameX = OutputToFrameAxis(x, shown.x, shown.w, frameWidth);
    *frameY = OutputToFrameAxis(y, shown.y, shown.h, frameHeight);
}

int32_t LargestFittingScale(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height,
                            int32_t extraWidth, int32_t extraHeight, int32_t most) {
    int32_t scale = 1;
    // Tests the next scale before taking it, so 1 is returned untested; the window frame's extra
    // is added once, unscaled.
    while (scale < most &&
           int64_t{width} * (scale + 1) + extraWidth <= areaWidth &&
           int64_t{height} * (scale + 1) + extraHeight <= areaHeight) {
        ++scale;
    }
    return scale;
}
