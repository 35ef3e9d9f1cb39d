#pragma once
// A program window whose client area shows the frame scaled by a whole
// factor into a rectangle of it (--scale, --integer), black around: the
// suite's checks see the frame's own pixels, after every block of the
// rectangle is found one colour (crisp, no blending) and everything outside
// it black; pointer positions are frame pixels put at their block's centre.

#include <cstdint>
#include <string>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/xwd_image.h"

struct ScaledPicture {
    Rect shown;      // in the client area
    int32_t factor;  // shown is factor x the frame each way
};

// The frame of client, a shot of the client area showing picture; false
// with the first pixel that breaks the picture's promise.
bool FrameOfScaledPicture(const RgbImage& client, const ScaledPicture& picture, RgbImage& frame,
                          std::string& reason);

// Base is the suite's fixture (a ProgramWindowTest). Until ShowScaled, its
// own screenshots and pointer; after it, the frame's.
template <class Base>
class ScaledPictureTest : public Base {
protected:
    using Base::Base;

    // The window as the checks take it from now on: the frame's size.
    SceneWindow ShowScaled(const SceneWindow& window, const ScaledPicture& shown) {
        clientWindow = window;
        picture = shown;
        scaled = true;
        SceneWindow frameWindow = window;
        frameWindow.geometry.width = shown.shown.width / shown.factor;
        frameWindow.geometry.height = shown.shown.height / shown.factor;
        return frameWindow;
    }

    bool ShotOfClient(const SceneWindow& window, RgbImage& frame, std::string& reason) override {
        if (!scaled) return Base::ShotOfClient(window, frame, reason);
        RgbImage client;
        if (!Base::ShotOfClient(clientWindow, client, reason)) return false;
        return FrameOfScaledPicture(client, picture, frame, reason);
    }

    void MovePointer(const SceneWindow& window, int32_t x, int32_t y) override {
        if (!scaled) return Base::MovePointer(window, x, y);
        Base::MovePointer(clientWindow, picture.shown.x + x * picture.factor + picture.factor / 2,
                          picture.shown.y + y * picture.factor + picture.factor / 2);
    }

private:
    SceneWindow clientWindow;
    ScaledPicture picture{{0, 0, 0, 0}, 1};
    bool scaled = false;
};
