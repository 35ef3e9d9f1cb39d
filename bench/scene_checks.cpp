/*
 * Proves that the methods being compared draw the same pixels. Each check steps a scripted motion,
 * renders the same view through two or more methods and compares them row by row, returning an
 * empty string on success or a description of the first difference. The span method is the common
 * reference for the scene checks: one sets it against SDL and the naive painter, the other against
 * the frame driver. Scene checks run until the view has turned twice; the scroll check runs a
 * fixed number of frames.
 */
#include "bench/scene_checks.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "bench/scene_methods.h"
#include "bench/scene_script.h"
#include "display/memory/memory_display.h"

namespace {

// Ends the scene checks if the turns never come; reaching it is reported as a failure, not a pass.
constexpr int64_t MostFramesChecked = 4000;

// Which frames are compared: the first few, the three after each turn of the
// view, and every 50th.
bool Compared(int64_t frame, int64_t lastTurn) {
    // After a turn in frame 210, frames 210, 211 and 212 are compared. A negative lastTurn means
    // no turn yet.
    return frame <= 6 || (lastTurn >= 0 && frame - lastTurn < 3) || frame % 50 == 0;
}

template <class A, class B>
std::string FirstDifference(const A& a, const char* aName, const B& b, const char* bName,
                            int32_t width, int32_t height, int64_t frame) {
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* rowA = a.Row(y);
        const uint8_t* rowB = b.Row(y);
        if (std::memcmp(rowA, rowB, static_cast<size_t>(width)) == 0) continue;
        // Needs no bound, because memcmp has just shown that some byte in the row differs.
        int32_t x = 0;
        while (rowA[x] == rowB[x]) ++x;
        return std::string(bName) + " differs from " + aName + " in frame " +
               std::to_string(frame) + " at x " + std::to_string(x) + ", y " + std::to_string(y) +
               " (" + std::to_string(rowB[x]) + " where " + std::to_string(rowA[x]) + ")";
    }
    return std::string();
}

// The frame driver's display as the driver's rows, for FirstDifference.
struct DriverFrame {
    const MemoryDisplay& display;
    const uint8_t* Row(int32_t y) const {
        // Rows lie display.width bytes apart.
        return display.frame + static_cast<size_t>(y) * display.width;
    }
};

}  // namespace

std::string CheckSceneMethods(const BenchAssets& assets, int32_t width, int32_t height,
                              int32_t extras) {
    SpanMethod span(assets, width, height);
    SdlMethod sdl(assets, width, height);
    NaiveMethod naive(assets, width, height);
    SceneMotion motion = MotionOver(assets, width, height);
    SceneDrawLists lists(assets, width, height, extras);
    for (int32_t turns = 0; motion.frames < MostFramesChecked;) {
        // A turn shows as a change of lastTurn across the step, so the old value has to be saved
        // first.
        const int64_t turnBefore = motion.lastTurn;
        motion.Step();
        if (motion.lastTurn != turnBefore) ++turns;
        // With the second turn at 900, frames 900 to 902 are still compared and frame 903 ends the
        // check.
        if (turns >= 2 && motion.frames - motion.lastTurn >= 3) return std::string();
        if (!Compared(motion.frames, motion.lastTurn)) continue;
        const SceneFrame frame{motion.viewX, motion.viewY, &lists.For(motion)};
        span.Render(frame);
        sdl.Render(frame);
        naive.Render(frame);
        // Two comparisons against span are enough: if sdl and naive both equal it, they equal each
        // other.
        std::string difference =
            FirstDifference(span, "span", sdl, "sdl", width, height, motion.frames);
        if (difference.empty())
            difference =
                FirstDifference(span, "span", naive, "naive", width, height, motion.frames);
        if (!difference.empty()) return difference;
    }
    return "the view never turned on both axes";
}

std::string CheckAgainstFrameDriver(const BenchAssets& assets, const std::string& dataDirectory,
                                    int32_t width, int32_t height) {
    MemoryDisplay screen(width, height);
    HeadlessRun run(dataDirectory, screen);
    SpanMethod span(assets, width, height);
    SceneMotion motion = MotionOver(assets, width, height);
    SceneDrawLists lists(assets, width, height, 0);
    // The simulated user's pointer must rest where the draw lists assume it, or the two scenes
    // would differ.
    run.user.pointerX = lists.pointerX;
    run.user.pointerY = lists.pointerY;
    if (!run.Load()) return "the frame driver did not load: " + loadFailure;
    for (int32_t turns = 0; motion.frames < MostFramesChecked;) {
        // The keys are read before motion.Step, so the driver's frame and the step that follows
        // answer the same input. The driver runs in frames that are not compared too, since
        // skipping one would leave it behind the motion.
        run.user.keys = motion.Keys();
        if (!run.Frame())
            return "the frame driver stopped in frame " + std::to_string(motion.frames + 1);
        const int64_t turnBefore = motion.lastTurn;
        motion.Step();
        if (motion.lastTurn != turnBefore) ++turns;
        if (turns >= 2 && motion.frames - motion.lastTurn >= 3) return std::string();
        if (!Compared(motion.frames, motion.lastTurn)) continue;
        span.Render({motion.viewX, motion.viewY, &lists.For(motion)});
        const std::string failure = FirstDifference(DriverFrame{screen}, "the frame driver", span,
                                                    "span", width, height, motion.frames);
        if (!failure.empty()) return failure;
    }
    return "the view never turned on both axes";
}

std::string CheckScrollMethods(const BenchAssets& assets, int32_t width, int32_t height,
                               ScrollPath path) {
    ScrollerRows ring(assets, width, height);
    RedrawnRows redraw(assets, width, height);
    ScrollMotion motion(assets, width, height, path);
    for (int64_t frame = 1; frame <= 1200; ++frame) {
        motion.Step();
        // The scroller takes each position, compared or not, so that a mistake carried along from
        // an earlier move can still show in a later comparison.
        ring.Take(motion.x, motion.y);
        // Compares frames 1 to 40, then multiples of 37 from 74 to 1184; the redraw is spared in
        // the others.
        if (frame > 40 && frame % 37 != 0) continue;
        redraw.Take(motion.x, motion.y);
        for (int32_t y = 0; y < height; ++y) {
            if (std::memcmp(ring.rows[static_cast<size_t>(y)], redraw.Row(y),
                            static_cast<size_t>(width)) != 0) {
                return std::string("the scroller's row ") + std::to_string(y) + " differs from " +
                       "the redrawn frame in frame " + std::to_string(frame) + " along " +
                       ScrollPathName(path);
            }
        }
    }
    return std::string();
}
