/*
 * Times RunFrame under scripted input, keeping all progress in one file-wide record. StartTimedRun
 * resets that record, so it has to come before MakeTimedRunInput, which stores the user there.
 * RunTimedFrame then feeds that user and stores one duration per counted frame, and FinishTimedRun
 * reduces the durations to figures and clears the record.
 */
#include "app/timed_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/scene_motion.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TimedRun {
    int64_t frames = 0;  // 0: no run started
    std::vector<int64_t> nanoseconds;  // frames entries, allocated at the start
    int64_t timed = 0;
    Clock::time_point first{};
    Clock::time_point last{};
    ScriptedUser* user = nullptr;  // owned by the shell as its input device
    // Made at the first run frame: the motion needs the loaded map's size.
    std::optional<SceneMotion> motion;
};

TimedRun run;

}  // namespace

bool StartTimedRun(int64_t frames) {
    run = TimedRun{};
    try {
        run.nanoseconds.assign(static_cast<size_t>(frames), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Set only once the record is allocated, so after a failure TimedRunStarted stays false.
    run.frames = frames;
    return true;
}

bool TimedRunStarted() { return run.frames > 0; }

InputDevice* MakeTimedRunInput() {
    run.user = new (std::nothrow) ScriptedUser;
    return run.user;
}

void RunTimedFrame() {
    // Frames outside the Run state pass through untimed: they neither count nor move the motion.
    if (demoState.state != Run || run.user == nullptr || run.timed >= run.frames) {
        RunFrame();
        return;
    }
    if (!run.motion) {
        // The shifts become sizes in pixels: a shift of 5 gives 32.
        run.motion.emplace(display->width, display->height, demoState.mapPixelWidth,
                           demoState.mapPixelHeight, 1 << demoState.tileSet->widthShift,
                           1 << demoState.tileSet->heightShift);
        run.user->pointerX = run.motion->pointerX;
        run.user->pointerY = run.motion->pointerY;
    }
    SceneMotion& motion = *run.motion;
    run.user->keys = motion.Keys();
    // ESC's own frame is still composed and presented: the last one.
    run.user->escapePressed = run.timed + 1 == run.frames;
    const Clock::time_point start = Clock::now();
    RunFrame();
    const Clock::time_point end = Clock::now();
    if (run.timed == 0) run.first = start;
    run.last = end;
    run.nanoseconds[static_cast<size_t>(run.timed++)] =
        std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    // Stepped after the end time is taken, so the motion's own cost stays out of the figures.
    motion.Step();
}

TimedRunFigures FinishTimedRun() {
    TimedRunFigures figures;
    figures.frames = run.timed;
    if (run.timed > 0) {
        // Spans the gaps between frames too, so the rate can be lower than the median alone
        // suggests.
        figures.seconds = std::chrono::duration<double>(run.last - run.first).count();
        const auto begin = run.nanoseconds.begin();
        const auto middle = begin + run.timed / 2;
        // Only the middle element needs its sorted place; of 4 times this picks index 2, the upper
        // middle one.
        std::nth_element(begin, middle, begin + run.timed);
        figures.medianMilliseconds = static_cast<double>(*middle) / 1e6;
    }
    // Drops the user pointer without deleting it, as the shell owns it.
    run = TimedRun{};
    return figures;
}

std::string TimedRunLine(const TimedRunFigures& figures) {
    const double rate =
        figures.seconds > 0 ? static_cast<double>(figures.frames) / figures.seconds : 0;
    char line[160];
    std::snprintf(line, sizeof line,
                  "%lld frames in %.3f s, %.1f frames per second, median %.2f ms per frame "
                  "composing and presenting",
                  static_cast<long long>(figures.frames), figures.seconds, rate,
                  figures.medianMilliseconds);
    return line;
}
