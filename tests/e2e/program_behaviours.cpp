#include "tests/e2e/program_behaviours.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "programs/options.h"
#include "programs/program_table.h"
#include "tests/e2e/scaled_picture.h"
#include "tests/e2e/scene_clock.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

const std::vector<ProgramBehaviour>& ProgramBehaviours() {
    static const std::vector<ProgramBehaviour> behaviours{
        {"scene", &ProgramWindowTest::Scene},
        {"tap", &ProgramWindowTest::Tap},
        {"pause", &ProgramWindowTest::Pause},
        {"view", &ProgramWindowTest::View},
        {"screenshot", &ProgramWindowTest::Screenshot},
        {"scale", &ProgramWindowTest::Scale},
        {"missing-map", &ProgramWindowTest::MissingMap},
        {"help", &ProgramWindowTest::Help},
        {"pace", &ProgramWindowTest::Pace},
        {"escape", &ProgramWindowTest::Escape},
    };
    return behaviours;
}

namespace {

// The frames that show a move of the pointer have reached the screen.
constexpr Milliseconds PointerSettles(300);

}  // namespace

// The frame shown, stopped with P, is the data tool's frame of the number it
// shows (scene_clock.h reads the number off the sweeping sprites and the
// animation frame) on every pixel, with the pointer in the bottom-right
// corner and at each of the program's block pointers: the block of
// animations lies under the pointer.
void ProgramWindowTest::Scene() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    if (Param().fullScreen) {
        EXPECT_EQ(window.geometry.x, 0);
        EXPECT_EQ(window.geometry.y, 0);
    }
    ASSERT_EQ(window.geometry.width, Param().frameWidth) << "client area width";
    ASSERT_EQ(window.geometry.height, Param().frameHeight) << "client area height";
    std::vector<ViewPosition> pointers{{Param().frameWidth - 1, Param().frameHeight - 1}};
    pointers.insert(pointers.end(), Param().blockPointers.begin(), Param().blockPointers.end());
    for (const ViewPosition& pointer : pointers) {
        const std::string label =
            "scene-at-" + std::to_string(pointer.x) + "-" + std::to_string(pointer.y);
        SCOPED_TRACE(label);
        MovePointer(window, pointer.x, pointer.y);
        SleepFor(PointerSettles);
        RgbImage shot;
        ASSERT_NO_FATAL_FAILURE(PausedShot(window, true, shot));
        const std::vector<int64_t> numbers = NumbersShown(shot, pointer.x, pointer.y, label);
        ASSERT_FALSE(numbers.empty());
        const int64_t number =
            ExpectRendered(shot, numbers, "picture", pointer.x, pointer.y, label);
        RecordProperty("frame_" + label, std::to_string(number));
        ASSERT_TRUE(Xdotool(server, {"key", "p"}));
    }
}

// One tap of an arrow key is seen by exactly one frame: one step of 3
// pixels; held for a while, the key moves the view a whole number of steps
// along its direction.
void ProgramWindowTest::Tap() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    const PixelMask mask = SteadyPixels(scene, Layout(), mouseX, mouseY, CornerPixels::Drop);

    std::string reason;
    ViewPosition view;
    ASSERT_TRUE(SettledView(window, mask, StartView(), view, reason)) << reason;
    ASSERT_EQ(view.x, StartView().x) << "the first view is not centred on the map";
    ASSERT_EQ(view.y, StartView().y) << "the first view is not centred on the map";
    for (const Key& key : Arrows) {
        SCOPED_TRACE(key.name);
        // A tap as a user makes it (xdotool's own, held for 12 ms): the
        // frames come at the refresh rate, so at most one frame sees the key
        // down, and otherwise the next one sees that it was pressed.
        ViewPosition before = view;
        ASSERT_TRUE(Xdotool(server, {"key", key.name}));
        ASSERT_TRUE(SettledView(window, mask, before, view, reason)) << reason;
        EXPECT_EQ(view.x - before.x, 3 * key.dx) << "one tap, one step of 3 pixels";
        EXPECT_EQ(view.y - before.y, 3 * key.dy) << "one tap, one step of 3 pixels";

        before = view;
        ASSERT_TRUE(Xdotool(server, {"keydown", key.name, "sleep", "0.25", "keyup", key.name}));
        ASSERT_TRUE(SettledView(window, mask, before, view, reason)) << reason;
        const int32_t moved = (view.x - before.x) * key.dx + (view.y - before.y) * key.dy;
        EXPECT_GE(moved, 6) << "held for 0.25 s, the view moved from (" << before.x << ", "
                            << before.y << ") to (" << view.x << ", " << view.y << ")";
        EXPECT_EQ(moved % 3, 0) << "moved " << moved << " pixels, not a whole number of steps";
        EXPECT_EQ(key.dx == 0 ? view.x - before.x : view.y - before.y, 0)
            << "the view moved across the key's direction";
    }
}

void ProgramWindowTest::Pause() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    ExpectPauseResumeAndEscapeWhilePaused(window);
}

// F2's first view is the spans view of the frame shown. A press of F2 during
// a pause waits for the resume, so the frame is found in two steps: P stops
// the picture at a frame the clock reads; F2, P, and P again a tenth of a
// second later show the view of a frame a few after it, found among the data
// tool's spans views of the frames that follow.
void ProgramWindowTest::View() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    SleepFor(PointerSettles);
    RgbImage picture;
    ASSERT_NO_FATAL_FAILURE(PausedShot(window, true, picture));
    const std::vector<int64_t> paused = NumbersShown(picture, mouseX, mouseY, "paused-picture");
    ASSERT_FALSE(paused.empty());
    ASSERT_TRUE(Xdotool(server, {"key", "F2"}));
    ASSERT_TRUE(Xdotool(server, {"key", "p", "sleep", "0.1", "key", "p"}));
    RgbImage shown;
    ASSERT_NO_FATAL_FAILURE(PausedShot(window, false, shown));
    ASSERT_TRUE(shown.pixels != picture.pixels) << "F2 and P showed nothing new";
    // A bound on the frames a tenth of a second can hold on a slow machine.
    constexpr int64_t MostFramesAfter = 40;
    const int64_t period = ScenePeriod(Param().frameWidth);
    std::vector<int64_t> candidates;
    for (int64_t after = 1; after <= MostFramesAfter; ++after)
        for (const int64_t number : paused) candidates.push_back((number + after - 1) % period + 1);
    const int64_t number = ExpectRendered(shown, candidates, "spans", mouseX, mouseY, "view");
    RecordProperty("view_frame", std::to_string(number));
}

// F12 writes pALISTO-0001.png into the directory the program started in
// (not its data's), the frame shown on every pixel through its palette.
void ProgramWindowTest::Screenshot() {
    const std::string start = caseDirectory + "/start";
    fs::create_directories(start);
    ASSERT_NO_FATAL_FAILURE(LaunchIn(start, {"--data", SystemPath(suite.data)}));
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    SleepFor(PointerSettles);
    RgbImage shown;
    ASSERT_NO_FATAL_FAILURE(PausedShot(window, true, shown));
    ASSERT_TRUE(Xdotool(server, {"key", "F12"}));
    const std::string saved = start + "/pALISTO-0001.png";
    const Clock::time_point deadline = Clock::now() + limits.settle;
    RgbImage file;
    bool read = false;
    while (!read && Clock::now() < deadline) {
        SleepFor(Milliseconds(100));
        // Written whole or not at all: once there, it reads.
        read = fs::exists(saved) && ReadIndexedPng(saved, file, reason);
        if (fs::exists(saved)) {
            ASSERT_TRUE(read) << reason;
        }
    }
    ASSERT_TRUE(read) << saved << " is not there " << limits.settle.count()
                      << " ms after F12; standard error: " << ErrorOutput();
    ASSERT_EQ(file.width, shown.width);
    ASSERT_EQ(file.height, shown.height);
    const std::string problem = CompareColours(file, shown, EveryPixel(shown));
    if (!problem.empty()) SaveImage(caseDirectory + "/shown.ppm", shown);
    EXPECT_EQ(problem, "") << "the file is not the frame shown";
    EXPECT_FALSE(fs::exists(suite.data + "/pALISTO-0001.png")) << "written beside the data";
}

// --scale 2 on a real screen: the client area is twice the frame each way and
// every steady pixel is the frame's as a 2 x 2 block (the pointer on the last
// screen pixel keeps the block of animations in the frame's corner; the
// integration tests check where it lands).
void ProgramWindowTest::Scale() {
    if (Param().fullScreen) GTEST_SKIP() << "the full screen scales to the screen by itself";
    constexpr int32_t Factor = 2;
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window, {"--scale", std::to_string(Factor)}));
    const int32_t width = Param().frameWidth;
    const int32_t height = Param().frameHeight;
    ASSERT_EQ(window.geometry.width, width * Factor);
    ASSERT_EQ(window.geometry.height, height * Factor);

    const int32_t cornerX = width - 1;
    const int32_t cornerY = height - 1;
    IndexedImage frame;
    ASSERT_NO_FATAL_FAILURE(RenderFrame(width, height, cornerX, cornerY, frame));
    const RgbImage expected = ToColours(scene, frame);
    const PixelMask steady = SteadyPixels(scene, Layout(), cornerX, cornerY, CornerPixels::Keep);

    MovePointer(window, width * Factor - 1, height * Factor - 1);
    const ScaledPicture picture{{0, 0, width * Factor, height * Factor}, Factor};
    ExpectScreen(window, "scaled-scene", [&](const RgbImage& shown) {
        RgbImage shownFrame;
        std::string reason;
        if (!FrameOfScaledPicture(shown, picture, shownFrame, reason)) return reason;
        return CompareColours(shownFrame, expected, steady);
    });
}

void ProgramWindowTest::MissingMap() {
    const std::string data = DataWithoutMap();
    ASSERT_NO_FATAL_FAILURE(LaunchIn(data, {}));
    ASSERT_TRUE(WaitForExit(program, limits.scene))
        << Param().name << " still runs without map.bin";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    const std::vector<std::string> lines = StreamLines(ErrorOutput());
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << ErrorOutput();
    EXPECT_EQ(lines[0].rfind(std::string(Param().name) + ": cannot load \"map.bin\"", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find(SystemPath(data)), std::string::npos)
        << "the directory is not named: " << lines[0];
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "a window is left behind";
}

// The same usage on every platform, printed before any window.
void ProgramWindowTest::Help() {
    ASSERT_NO_FATAL_FAILURE(LaunchIn(suite.data, {"--help"}));
    ASSERT_TRUE(WaitForExit(program, limits.scene)) << Param().name << " --help still runs";
    EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program);
    std::string shown;
    for (const std::string& line : StreamLines(ReadFile(caseDirectory + "/stdout")))
        shown += line + "\n";
    const ProgramDescription& description =
        std::string(Param().name) == GdiProgram.name ? GdiProgram : DirectDrawProgram;
    EXPECT_EQ(shown, UsageText(description));
    EXPECT_EQ(ErrorOutput(), "");
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "a window is left behind";
}

// Frames per second counted from the frames shown: screenshots taken for a
// few seconds, each read by the scene clock, the frames between two that it
// reads without doubt added up (each gap is far shorter than the clock's
// period), over the time between the first and the last, by the test's own
// clock: each shot stands at the middle of the time it took.
void ProgramWindowTest::Pace() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    int32_t rate = 0;
    std::string reason;
    ASSERT_TRUE(DisplayRate(rate, reason)) << reason;
    RecordProperty("display_rate", std::to_string(rate));
    const int32_t mouseX = Param().frameWidth - 1;
    const int32_t mouseY = Param().frameHeight - 1;
    MovePointer(window, mouseX, mouseY);
    SleepFor(PointerSettles);

    const int64_t period = ScenePeriod(Param().frameWidth);
    constexpr Milliseconds Span(5000);
    const Clock::time_point end = Clock::now() + Span;
    int64_t frames = 0;
    int64_t lastNumber = 0;
    Clock::duration first{}, last{};
    int32_t read = 0;
    int32_t unread = 0;
    while (Clock::now() < end) {
        const Clock::time_point before = Clock::now();
        RgbImage shot;
        ASSERT_TRUE(ShotOfClient(window, shot, reason)) << reason;
        const Clock::duration at = (before - launched) + (Clock::now() - before) / 2;
        const std::vector<int64_t> numbers =
            FrameNumbersShown(scene, shot, StartView(), mouseX, mouseY);
        if (numbers.size() != 1) {
            ++unread;
            continue;
        }
        if (read == 0) {
            first = at;
        } else {
            frames += ((numbers[0] - lastNumber) % period + period) % period;
        }
        last = at;
        lastNumber = numbers[0];
        ++read;
    }
    const double seconds = std::chrono::duration<double>(last - first).count();
    ASSERT_GE(seconds, 2.0) << "the clock read only " << read << " of " << read + unread
                            << " screenshots";
    const double perSecond = double(frames) / seconds;
    RecordProperty("frames_per_second", std::to_string(perSecond));
    EXPECT_LE(std::fabs(perSecond - rate), 0.05 * rate)
        << frames << " frames in " << seconds << " s (" << read << " screenshots read, " << unread
        << " not) against the display's " << rate << " Hz";
}

void ProgramWindowTest::Escape() {
    SceneWindow window;
    ASSERT_NO_FATAL_FAILURE(StartScene(window));
    // Without a window manager the keyboard follows the pointer.
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}
