#pragma once
// What the two programs are: the one table every other part reads (the
// entry points, the tool's checks and renders, the fuzzers, the benchmarks).

#include <cstdint>

// Which options a program takes: demo-gdi's window scales; demo-ddraw's
// screen may become a window, which then scales too.
enum class ProgramKind { Windowed, FullScreen };

struct ProgramDescription {
    const char* name;         // as its messages start
    ProgramKind kind;
    int32_t frameWidth;       // the frame it composes, in pixels
    int32_t frameHeight;
    const char* title;        // its window's
    const char* windowClass;  // the class the shell registers and the display's window has
};

// demo-gdi asks its display for 480 × 270, which the display raises to
// multiples of four: the frame is 480 × 272.
constexpr ProgramDescription GdiProgram{"demo-gdi", ProgramKind::Windowed, 480, 272,
                                        "pALISTO", "tERMOlUNDA"};
constexpr ProgramDescription DirectDrawProgram{"demo-ddraw", ProgramKind::FullScreen, 640, 480,
                                               "pALISTO", "tERMOlUNDA"};

// Both, the smaller frame first.
constexpr ProgramDescription Programs[] = {GdiProgram, DirectDrawProgram};

// The largest frame of either: what a check made for both programs holds a
// data set to.
constexpr int32_t LargestFrameWidth = DirectDrawProgram.frameWidth;
constexpr int32_t LargestFrameHeight = DirectDrawProgram.frameHeight;
static_assert(LargestFrameWidth >= GdiProgram.frameWidth &&
                  LargestFrameWidth >= DirectDrawProgram.frameWidth &&
                  LargestFrameHeight >= GdiProgram.frameHeight &&
                  LargestFrameHeight >= DirectDrawProgram.frameHeight,
              "the largest frame holds both programs' frames");
