#pragma once
// What the soak watches while the program runs: its resident memory, which
// must stay flat once the first seconds are over, and its frames, which must
// keep coming whenever the program is active.

#include <cstdint>
#include <string>

#include "tests/soak/input_storm.h"

// Resident bytes now, from /proc/self/statm, and the peak so far (VmHWM of
// /proc/self/status); -1 where the system does not say. Neither allocates.
int64_t ResidentBytes();
int64_t PeakResidentBytes();

std::string Mebibytes(int64_t bytes);

struct SoakWatch {
    SoakClock::time_point start;
    SoakClock::time_point warmedUp;  // the memory baseline is taken then
    SoakClock::time_point nextSample;
    SoakClock::time_point nextReport;
    SoakClock::duration reportEvery{};
    std::string program;

    // Memory.
    int64_t firstResident = -1;
    int64_t baseline = -1;  // at warmedUp
    int64_t highestAfterWarmUp = -1;

    // Frames: shown counts the frames of the scene that reached the screen,
    // composed the frames the scene stepped through (a failed lock drops one).
    int64_t shown = 0;
    int64_t composed = 0;
    int32_t lastSweep = -1;       // at the last pass
    int32_t lastShownSweep = -1;  // of the last frame shown
    bool watching = false;        // at the last pass: active, with the scene running
    SoakClock::time_point lastPassAt;
    // The time spent active since the last frame shown, and its longest.
    SoakClock::duration activeWithoutFrame{};
    SoakClock::duration longestGap{};
    bool stalled = false;  // the current gap is already counted
    int64_t stalls = 0;    // gaps longer than StallLimit
};

// A program that is active and shows no frame for this long has stalled.
constexpr std::chrono::milliseconds StallLimit(1000);

void StartWatch(SoakWatch& watch, const std::string& program, SoakClock::time_point now,
                SoakClock::duration warmUp, SoakClock::duration reportEvery);

// At the start of every loop pass: active is the program's flag, running
// whether its scene is in the run state, sweep the scene's sweep counter and
// period the number of values it takes.
void WatchPass(SoakWatch& watch, SoakClock::time_point now, bool active, bool running,
               int32_t sweep, int32_t period);

// After every frame shown; sweep as above.
void WatchFrame(SoakWatch& watch, SoakClock::time_point now, bool running, int32_t sweep);

// The memory's growth after the warm-up, in bytes; 0 before it is over.
int64_t GrowthAfterWarmUp(const SoakWatch& watch);
