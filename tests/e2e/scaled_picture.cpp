/*
 * Turns a screenshot of a scaled window back into the unscaled frame, one pixel per block, and
 * gives up with a reason at the first check that fails: bounds, then the surround, then the
 * blocks.
 */
#include "tests/e2e/scaled_picture.h"

namespace {

std::string At(int32_t x, int32_t y) {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

}  // namespace

bool FrameOfScaledPicture(const RgbImage& client, const ScaledPicture& picture, RgbImage& frame,
                          std::string& reason) {
    const Rect& shown = picture.shown;
    const int32_t k = picture.factor;
    // Must come first: the loops below read client at positions taken from shown, and k divides
    // its sides.
    if (shown.x < 0 || shown.y < 0 || shown.x + shown.width > client.width ||
        shown.y + shown.height > client.height || k < 1) {
        reason = "the client area of " + std::to_string(client.width) + " x " +
                 std::to_string(client.height) + " cannot hold the picture";
        return false;
    }
    for (int32_t y = 0; y < client.height; ++y) {
        for (int32_t x = 0; x < client.width; ++x) {
            const bool outside = x < shown.x || x >= shown.x + shown.width || y < shown.y ||
                                 y >= shown.y + shown.height;
            if (outside && client.At(x, y) != 0) {
                reason = "the pixel at " + At(x, y) + " around the picture is not black";
                return false;
            }
        }
    }
    // The sides are taken as multiples of k: 1280 x 960 at factor 2 gives 640 x 480.
    frame.width = shown.width / k;
    frame.height = shown.height / k;
    frame.pixels.resize(size_t(frame.width) * size_t(frame.height));
    for (int32_t fy = 0; fy < frame.height; ++fy) {
        for (int32_t fx = 0; fx < frame.width; ++fx) {
            // With shown.x 10 and k 3, fx 2 starts at 16 and its block covers columns 16 to 18.
            const int32_t left = shown.x + fx * k;
            const int32_t top = shown.y + fy * k;
            const uint32_t colour = client.At(left, top);
            for (int32_t y = top; y < top + k; ++y) {
                for (int32_t x = left; x < left + k; ++x) {
                    if (client.At(x, y) != colour) {
                        reason = "frame pixel " + At(fx, fy) + " is not one colour: " +
                                 At(x, y) + " differs from " + At(left, top);
                        return false;
                    }
                }
            }
            // Stored row by row once its block has passed, so after a failure in this loop frame
            // is only partly filled.
            frame.pixels[size_t(fy) * size_t(frame.width) + size_t(fx)] = colour;
        }
    }
    return true;
}
