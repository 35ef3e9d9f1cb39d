#pragma once
// The frame on a screen whose mode stays the desktop's: scaled
// nearest-neighbour into the largest centred rectangle of its aspect, black
// bars around it, and the pointer's screen position mapped back to the frame
// pixel shown under it. Plain arithmetic and memory; every buffer is made by
// Fit, so that scaling a frame allocates nothing.

#include <cstdint>
#include <vector>

#include "display/window_settings.h"

struct ScreenRectangle {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class DesktopPicture {
public:
    // Places a frame of frameWidth x frameHeight on a screen of screenWidth x
    // screenHeight: the largest rectangle of the frame's aspect that fits,
    // centred; exactly the frame's rectangle on a screen of its size. With
    // WholeFactor, on a screen that holds the frame at 1:1, the frame at the
    // largest whole factor that fits instead, centred. False, with nothing
    // made, when either size is not positive.
    bool Fit(int32_t screenWidth, int32_t screenHeight, int32_t frameWidth, int32_t frameHeight,
             PictureFit fit);

    // The frame pixel under screen pixel (x, y): the one whose scaled copy
    // covers it, as Scale draws it; a point in the bars clamps to the
    // nearest edge of the frame.
    void ScreenToFrame(int32_t x, int32_t y, int32_t* frameX, int32_t* frameY) const;

    // Writes the scaled picture of frame (rows stride bytes apart) into
    // Pixels(): Shown().h rows, Stride() bytes apart.
    void Scale(const uint8_t* frame, int32_t stride);

    const ScreenRectangle& Shown() const { return shown; }
    const uint8_t* Pixels() const { return pixels.data(); }
    // The scaled picture's row length rounded up to 4 bytes, as a bitmap's
    // rows are.
    int32_t Stride() const { return stride; }

private:
    ScreenRectangle shown;
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t stride = 0;
    std::vector<int32_t> columns;  // per shown column, the frame column under its centre
    std::vector<int32_t> rows;     // per shown row, the frame row under its centre
    std::vector<uint8_t> pixels;
};
