#pragma once
// Frames at the display's refresh rate where presenting a frame does not wait
// for the refresh itself (GDI on Windows, Wine): after each frame the loop
// waits for the system's next composition when the system offers a wait that
// really waits, else sleeps out the rest of the refresh period. Portable: the
// clock, the sleep and the system's wait are the caller's.

#include <cstdint>

struct PacerClock {
    uint64_t (*now)() = nullptr;            // a steady count of ticks
    uint64_t ticksPerSecond = 0;
    void (*sleep)(uint64_t ticks) = nullptr;  // may wake early, never much late
    void (*systemWait)() = nullptr;           // the next composition; null where there is none
};

class FramePacer {
public:
    // refreshRate in Hz; 0 or 1 (the system cannot tell) is taken as 60.
    FramePacer(const PacerClock& clock, int32_t refreshRate);

    // Called once after each frame is presented. Returns when the next frame is
    // due, a refresh period after the previous one was: at once when the
    // present itself has taken that long (within an eighth of a period), else
    // after the system's wait or the timer. A frame late by more than a period
    // (after a pause, a slow frame) starts the schedule again.
    void WaitForNextFrame();

private:
    PacerClock clock_;
    uint64_t period_;
    uint64_t due_ = 0;  // when the frame just presented was due; 0 before the first
};
