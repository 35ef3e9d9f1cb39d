#pragma once
// The one way to run the scene without a window: the frame driver on an
// in-memory display, reading the data set of a named directory, with the user
// scripted frame by frame. The tool's render, the fuzz targets, the
// benchmarks and the tests run the scene through it.

#include <cstdint>
#include <string>

#include "app/input_device.h"
#include "app/scene_motion.h"
#include "display/memory/memory_display.h"

// The frame driver as at program start (demoState, running, active,
// loadFailure), reading the data set of directory: what every run of the
// scene in a process that may have run it before starts from.
void ResetFrameDriver(const std::string& directory);

// While it lives, the program's devices are screen and the run's input, the
// data directory is directory and the frame driver's state is as at program
// start. Its end runs the stop step (the scene is released however far it
// got) and puts back the devices and the data directory it found. One run at
// a time: the frame driver's state is the program's.
class HeadlessRun {
public:
    // input, when given, answers the frame driver instead of user.
    HeadlessRun(const std::string& directory, MemoryDisplay& screen,
                InputDevice* input = nullptr);
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // The start and the load steps: true when the scene runs, else false with
    // loadFailure (app/frame_driver.h) saying why.
    bool Load();

    // One run step, the user doing what user says; false, composing nothing,
    // when the scene is not running (not loaded, or ESC ended it).
    bool Frame();

    // The user of the coming frames: keys held, the pointer, ESC.
    ScriptedUser user;

private:
    SpanDisplay* previousDisplay_;
    InputDevice* previousInput_;
    std::string previousDirectory_;
};
