#pragma once
// Where a frame shows on a larger output with its aspect kept, and which frame
// pixel lies under a point of the output. Plain arithmetic, no SDL.

#include <cstdint>

#include "platform/core/settings.h"

struct FrameRectangle {
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
};

// The largest rectangle of the frame's aspect that fits the output, centred:
// black bars fill the rest. Exactly the frame's rectangle on an output of the
// frame's size.
FrameRectangle FitFrame(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                        int32_t frameHeight);

// As fit says: FitFrame's rectangle, or the frame at the largest whole factor
// that fits, centred; an output too small for the frame at 1:1 takes
// FitFrame's rectangle either way.
FrameRectangle FitFrame(int32_t outputWidth, int32_t outputHeight, int32_t frameWidth,
                        int32_t frameHeight, FrameFit fit);

// The frame pixel shown under output pixel (x, y) by nearest-neighbour scaling
// into `shown`; a point in the bars clamps to the frame's nearest edge.
void OutputToFrame(const FrameRectangle& shown, int32_t frameWidth, int32_t frameHeight, int32_t x,
                   int32_t y, int32_t* frameX, int32_t* frameY);

// The largest whole scale from 1 to most at which a client area of width x
// height, with extraWidth x extraHeight of window frame around it, fits within
// an area; 1 when even that does not fit.
int32_t LargestFittingScale(int32_t areaWidth, int32_t areaHeight, int32_t width, int32_t height,
                            int32_t extraWidth, int32_t extraHeight, int32_t most);
