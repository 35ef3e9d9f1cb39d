/*
 * Steps the frame driver without a window by lending it a display and an input. The constructor
 * saves the previous globals before replacing them, and the destructor puts them back only after
 * the stop step has run.
 */
#include "app/headless_run.h"

#include "app/devices.h"
#include "app/frame_driver.h"

void ResetFrameDriver(const std::string& directory) {
    // Value initialisation nulls the asset pointers and also selects Start, whose value is 0.
    demoState = DemoState{};
    running = 1;
    active = 0;
    loadFailure.clear();
    dataDirectory = directory;
}

HeadlessRun::HeadlessRun(const std::string& directory, MemoryDisplay& screen, InputDevice* input)
    : previousDisplay_(display), previousInput_(::input), previousDirectory_(dataDirectory) {
    display = &screen;
    ::input = input != nullptr ? input : &user;
    ResetFrameDriver(directory);
}

HeadlessRun::~HeadlessRun() {
    // Whatever state the run was left in, the stop step releases the scene.
    demoState.state = Stop;
    RunFrame();
    display = previousDisplay_;
    ::input = previousInput_;
    dataDirectory = previousDirectory_;
}

bool HeadlessRun::Load() {
    RunFrame();  // start
    RunFrame();  // load
    return demoState.state == Run;
}

bool HeadlessRun::Frame() {
    if (demoState.state != Run) return false;
    RunFrame();
    return true;
}
