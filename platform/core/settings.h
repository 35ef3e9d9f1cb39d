#pragma once
// What the entry point tells the layer before WinMain, from the program's
// options. No SDL here: the entry point includes it.

#include <cstdint>

enum class VerticalSync { On, Off };

// demo-ddraw's exclusive full-screen mode, or the same frames in a captioned
// window of the mode's size times the scale.
enum class FullScreenMode { Screen, Window };

// How a full-screen frame fills a larger output: the largest rectangle of its
// aspect, or the largest whole multiple of its size (crisp pixels); black
// bars around either.
enum class FrameFit { Aspect, WholeFactor };

constexpr int32_t LargestWindowScale = 8;

struct LayerSettings {
    // Captioned windows (and the full-screen mode in a window) show their
    // client area at scale x its size, nearest-neighbour; the program still
    // sees its own client size and pointer positions in its own pixels.
    int32_t scale = 1;
    // Instead of scale: the largest of 1 .. LargestWindowScale whose window
    // fits within the screen's work area.
    bool scaleToFit = false;
    FullScreenMode fullScreen = FullScreenMode::Screen;
    FrameFit frameFit = FrameFit::Aspect;
    // Off: presents neither wait for the refresh nor are paced to it.
    VerticalSync verticalSync = VerticalSync::On;
};

// Takes effect for windows and modes made from now on (the frame's fit: from
// the next present and pointer move). EndProgram (and a
// test's reset) brings back the defaults.
void ApplyLayerSettings(const LayerSettings& settings);
