#pragma once
// --timedemo: a run of a set number of frames with the scripted user of
// app/scene_motion.h (the arrows and the pointer as the benchmarks move them),
// each RunFrame that composes and presents one timed into a record made
// beforehand, so the frames allocate nothing. A user's comparison of two
// builds; bench/ keeps the figures we quote.

#include <cstdint>
#include <string>

#include "app/input_device.h"

// Called before WinMain: its next run shows `frames` run frames and ends, ESC
// seen in the last. False when the record of times cannot be allocated.
bool StartTimedRun(int64_t frames);
bool TimedRunStarted();

// For WinMain, once the devices are made: the scripted user, in place of the
// system's input; null when out of memory.
InputDevice* MakeTimedRunInput();

// For WinMain, in place of RunFrame while a timed run is started.
void RunTimedFrame();

struct TimedRunFigures {
    int64_t frames = 0;              // run frames timed
    double seconds = 0;              // from the first one's start to the last one's end
    double medianMilliseconds = 0;   // of RunFrame, composing and presenting one frame
};

// After WinMain: the figures, and no timed run is started any more.
TimedRunFigures FinishTimedRun();

// `1000 frames in 2.500 s, 400.0 frames per second, median 2.41 ms per frame
// composing and presenting`.
std::string TimedRunLine(const TimedRunFigures& figures);
