#pragma once
// The scenarios both programs must pass, run on the program the including test
// file links (see program_run.h).

#include <png.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <regex>
#include <set>
#include <thread>

#include "app/shell_keys.h"
#include "app/timed_run.h"
#include "platform/core/lifetime.h"
#include "platform/core/settings.h"
#include "tests/integration/program_run.h"

namespace {

// The frame point the pointer is put on; the including file says which window
// pixel reaches the program as it (PointerWindowX, PointerWindowY).
constexpr int32_t PointerX = 300;
constexpr int32_t PointerY = 200;

// Holds a key from run frame `from` to run frame `to`, both included.
void HoldKey(ProgramRun& run, int virtualKey, int64_t from, int64_t to) {
    run.AfterFrame(from - 1, [virtualKey] { TestKey(virtualKey, KeyAction::Press); });
    run.AfterFrame(to, [virtualKey] { TestKey(virtualKey, KeyAction::Release); });
}

void PressEscapeAfter(ProgramRun& run, int64_t frame) {
    run.AfterFrame(frame, [] { TestKey(VK_ESCAPE, KeyAction::Press); });
}

TEST(ProgramTest, NoFrameRunsBeforeActivation) {
    ProgramRun run;
    bool ranWhileInactive = false;
    int64_t passesWhileInactive = 0;
    // Another program has the focus from the first pass on; an exposure comes,
    // then the focus.
    run.EveryPass([&](int64_t pass) {
        if (pass == 1) TestFocus(ProgramRun::Window(), FocusChange::Lost);
        if (pass > 1 && run.waits < 2) {
            ++passesWhileInactive;
            ranWhileInactive |= active != 0 || demoState.state != FrameState::Start;
        }
    });
    run.EveryWait([&](int64_t wait) {
        ranWhileInactive |= active != 0 || demoState.state != FrameState::Start;
        if (wait == 1) TestExpose(ProgramRun::Window());
        if (wait == 2) TestFocus(ProgramRun::Window(), FocusChange::Gained);
    });
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_FALSE(ranWhileInactive);
    EXPECT_GE(passesWhileInactive, 1) << "the exposure was not handled while inactive";
    EXPECT_EQ(run.waits, 2);
    EXPECT_EQ(run.runFrames, 3);
}

TEST(ProgramTest, ArrowKeysAndPointerChangeTheFrameAsTheSceneSays) {
    ProgramRun run;
    run.AfterFrame(1, [] {
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(TestClientSize(ProgramRun::Window(), &width, &height));
        ASSERT_EQ(width, ProgramClientWidth);
        ASSERT_EQ(height, ProgramClientHeight);
        TestMovePointer(ProgramRun::Window(), PointerWindowX, PointerWindowY);
    });
    HoldKey(run, VK_RIGHT, 3, 9);
    HoldKey(run, VK_DOWN, 5, 6);
    HoldKey(run, VK_UP, 11, 11);
    ShownFrame frame12;
    run.AfterFrame(12, [&] { frame12 = run.lastRunFrame; });
    PressEscapeAfter(run, 12);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(run.runFrames, 13);
    ExpectSameFrame(frame12, RenderReference(12, PointerX, PointerY,
                                             {"right@3-9", "down@5-6", "up@11-11"}));
}

// F2 after frames 2 to 6: frames 3 to 7 show the spans, priority, writes
// and ring views and the picture again, each as `demo-assets render --view`
// makes it of the same frame (the spans and priority views 1:1, the others
// fitted into the frame).
TEST(ProgramTest, F2StepsThroughTheViewsAndBackToThePicture) {
    ProgramRun run;
    std::map<int64_t, ShownFrame> shown;
    for (int64_t frame = 2; frame <= 7; ++frame) {
        run.AfterFrame(frame, [&run, &shown, frame] {
            shown[frame] = run.lastRunFrame;
            if (frame < 7) TestKey(VK_F2, KeyAction::Press);
        });
    }
    PressEscapeAfter(run, 7);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    ASSERT_EQ(shown.size(), 6u);

    ExpectSameFrame(shown[2], RenderReference(2, 0, 0, {}));
    ExpectSameFrame(shown[3], RenderReference(3, 0, 0, {}, "spans"));
    ExpectSameFrame(shown[4], RenderReference(4, 0, 0, {}, "priority"));
    ExpectSameFrame(shown[7], RenderReference(7, 0, 0, {}));

    // Writes: ResolveRows's half (all 1) and the painter's (1 and more),
    // each half the frame's width, in the writes view's palette.
    const ReferenceFrame writes = RenderReference(5, 0, 0, {}, "writes");
    EXPECT_TRUE(shown[5].palette == writes.palette);
    const std::vector<uint8_t>& fitted = shown[5].pixels;
    const int32_t middle = ProgramFrameHeight / 2;
    const uint8_t* row = fitted.data() + static_cast<size_t>(middle) * ProgramFrameWidth;
    const std::set<uint8_t> left(row, row + ProgramFrameWidth / 2);
    const std::set<uint8_t> right(row + ProgramFrameWidth / 2, row + ProgramFrameWidth);
    EXPECT_EQ(left, std::set<uint8_t>{1});
    EXPECT_EQ(right.count(0), 0u);
    uint8_t mostPainted = 0;
    for (int32_t y = 0; y < ProgramFrameHeight; ++y)
        for (int32_t x = ProgramFrameWidth / 2; x < ProgramFrameWidth; ++x)
            mostPainted = std::max(mostPainted, fitted[static_cast<size_t>(y) * ProgramFrameWidth + x]);
    EXPECT_GE(mostPainted, 2);

    // Ring: the scene's palette, and the ring's pixels, not the frame's.
    const ReferenceFrame picture = RenderReference(6, 0, 0, {});
    EXPECT_TRUE(shown[6].palette == picture.palette);
    EXPECT_FALSE(shown[6].pixels == picture.pixels);
}

// Half a second without the focus and without any event: the loop sleeps
// instead of turning, and the scene goes on from where it stopped.
TEST(ProgramTest, InactiveLoopWaitsAndReactivationResumesTheScene) {
    constexpr std::chrono::milliseconds Absence(500);
    // The pass that takes the focus away waits; the returning focus ends the
    // wait and the next pass takes it. A few more allow for stray events.
    constexpr int64_t MostInactivePasses = 5;
    ProgramRun run;
    HoldKey(run, VK_LEFT, 2, 10);
    std::thread focusReturns;
    bool deactivated = false;
    bool reactivated = false;
    DemoState atDeactivation{};
    int64_t framesAtDeactivation = 0;
    int64_t inactivePasses = 0;
    bool changedWhileInactive = false;
    run.AfterFrame(4, [&] {
        const HWND window = ProgramRun::Window();
        TestFocus(window, FocusChange::Lost);
        atDeactivation = demoState;
        framesAtDeactivation = run.runFrames;
        deactivated = true;
        focusReturns = std::thread([window, Absence] {
            std::this_thread::sleep_for(Absence);
            TestFocus(window, FocusChange::Gained);
        });
    });
    // Passes that begin inactive: from the one after the loss was pumped to
    // the one that pumps the gain.
    run.EveryPass([&](int64_t) {
        if (!deactivated || reactivated || active != 0) return;
        ++inactivePasses;
        changedWhileInactive |= run.runFrames != framesAtDeactivation ||
                                demoState.viewX != atDeactivation.viewX ||
                                demoState.sweep != atDeactivation.sweep ||
                                demoState.animFrame != atDeactivation.animFrame;
    });
    run.AfterFrame(5, [&] { reactivated = true; });
    ShownFrame frame10;
    run.AfterFrame(10, [&] { frame10 = run.lastRunFrame; });
    PressEscapeAfter(run, 10);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    if (focusReturns.joinable()) focusReturns.join();
    ASSERT_TRUE(deactivated);
    EXPECT_GE(took.count(), Absence.count()) << "the scene went on before the focus came back";
    EXPECT_GE(inactivePasses, 1);
    EXPECT_LE(inactivePasses, MostInactivePasses) << "the loop turns while inactive";
    EXPECT_GE(run.waits, 1);
    EXPECT_FALSE(changedWhileInactive);
    EXPECT_EQ(run.runFrames, 11);
    // Passes without frames do not count: frame 10 is the scene's tenth.
    ExpectSameFrame(frame10, RenderReference(10, 0, 0, {"left@2-10"}));
}

// While it waits the program still ends on a close request or on SDL's quit.
TEST(ProgramTest, InactiveProgramEndsOnACloseOrQuitRequest) {
    const struct {
        const char* name;
        void (*request)();
    } requests[] = {
        {"close", [] { TestRequestClose(ProgramRun::Window()); }},
        {"quit", [] { TestRequestQuit(); }},
    };
    for (const auto& request : requests) {
        ProgramRun run;
        run.AfterFrame(3, [] { TestFocus(ProgramRun::Window(), FocusChange::Lost); });
        run.EveryWait([&](int64_t wait) {
            if (wait == 1) request.request();
        });
        EXPECT_EQ(run.RunWinMain(DataSet()), 0) << request.name;
        EXPECT_GE(run.waits, 1) << request.name;
        EXPECT_EQ(run.runFrames, 3) << request.name;
        EXPECT_EQ(demoState.state, FrameState::Run) << request.name;
        EXPECT_EQ(display, nullptr) << request.name;
    }
}

TEST(ProgramTest, EscapeEndsWithStatusZeroAfterTheStopFrame) {
    ProgramRun run;
    PressEscapeAfter(run, 2);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    // The frame that saw ESC was still shown; the next call released the scene.
    EXPECT_EQ(run.runFrames, 3);
    EXPECT_EQ(run.waits, 0) << "the loop waited while active";
    EXPECT_EQ(demoState.state, FrameState::Stop);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(demoState.scroller, nullptr);
    EXPECT_EQ(display, nullptr);
    EXPECT_EQ(input, nullptr);
}

TEST(ProgramTest, CloseRequestEndsWithStatusZero) {
    ProgramRun run;
    run.AfterFrame(3, [] { TestRequestClose(ProgramRun::Window()); });
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    // Ended by the quit message, not by the scene's Stop step.
    EXPECT_EQ(demoState.state, FrameState::Run);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(display, nullptr);
}

TEST(ProgramTest, MissingDataFileEndsWithStatusOneAndTheReason) {
    const std::string directory = DataSetWithout("tile.bin");
    const ChildResult result = RunChild(directory, "dummy", 0);
    EXPECT_EQ(result.status, 1);
    const std::string expected =
        std::string(programName) + ": cannot load \"tile.bin\": no such file in " + directory;
    EXPECT_EQ(result.standardError.rfind(expected, 0), 0u) << result.standardError;
    EXPECT_EQ(LineCount(result.standardError), 1) << result.standardError;
}

TEST(ProgramTest, NoDisplayEndsWithStatusOneAndSdlsReason) {
    const ChildResult result = RunChild(DataSet(), "noSuchDriver", 0);
    EXPECT_EQ(result.status, 1);
    const std::string expected = std::string(programName) + ": cannot open the display: ";
    EXPECT_EQ(result.standardError.rfind(expected, 0), 0u) << result.standardError;
    EXPECT_NE(result.standardError.find("noSuchDriver"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1);
}

// SDL turns SIGTERM into its quit event, which closes the window.
TEST(ProgramTest, TerminationSignalEndsWithStatusZero) {
    const ChildResult result = RunChild(DataSet(), "dummy", 1500);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardError, "");
}

// Help and the version need no display and open no window.
TEST(ProgramOptionsTest, HelpAndVersionEndWithStatusZeroWithoutADisplay) {
    const std::string program = programName;
    const struct {
        const char* option;
        std::string pattern;  // the whole of standard output
    } cases[] = {
        {"--help", "usage: " + program + " \\[options\\]\n(.|\n)*F12(.|\n)*map\\.bin(.|\n)*"},
        {"-h", "usage: " + program + " (.|\n)*"},
        {"--version", program + " [0-9]+\\.[0-9]+\\.[0-9]+\n"},
    };
    for (const auto& c : cases) {
        const ChildResult result = RunChild(CurrentDirectory(), nullptr, 0, {c.option});
        EXPECT_EQ(result.status, 0) << c.option;
        EXPECT_EQ(result.standardError, "") << c.option;
        EXPECT_TRUE(std::regex_match(result.standardOutput, std::regex(c.pattern)))
            << c.option << ":\n" << result.standardOutput;
    }
}

TEST(ProgramOptionsTest, BadCommandLineIsOneLineAndTheUsageWithStatusTwo) {
    const std::string program = programName;
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--fast"}, program + ": unknown option \"--fast\""},
        {{"--no-vsync", "extra"}, program + ": unexpected argument \"extra\""},
        {{"--data"}, program + ": --data needs a directory"},
        {{"--timedemo", "ten"},
         program + ": --timedemo takes a number of frames from 1 to 1000000, not \"ten\""},
    };
    for (const auto& c : cases) {
        const ChildResult result = RunChild(DataSet(), "dummy", 0, c.arguments);
        EXPECT_EQ(result.status, 2) << c.line;
        EXPECT_EQ(result.standardOutput, "") << c.line;
        EXPECT_EQ(result.standardError.substr(0, result.standardError.find('\n')), c.line);
        EXPECT_NE(result.standardError.find("\nusage: " + program), std::string::npos)
            << result.standardError;
    }
}

// Started elsewhere, the program finds its files through --data, relative to
// where it started, and a file missing there is named with that directory in
// full; a directory it cannot read is one line and status 1.
TEST(ProgramOptionsTest, DataOptionNamesTheDirectoryOfTheFiles) {
    const std::string parent = CurrentDirectory();
    const std::string relative = DataSet().substr(parent.size() + 1);
    const ChildResult ran = RunChild(parent, "dummy", 1500, {"--data", relative});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.standardError, "");

    const std::string without = DataSetWithout("map.bin");
    const ChildResult incomplete =
        RunChild(parent, "dummy", 0, {"--data", without.substr(parent.size() + 1)});
    EXPECT_EQ(incomplete.status, 1);
    EXPECT_EQ(incomplete.standardError,
              std::string(programName) + ": cannot load \"map.bin\": no such file in " + without +
                  " (make one with: demo-assets make DIR)\n");

    const std::string missing = parent + "/no-such-directory";
    const ChildResult refused = RunChild(parent, "dummy", 0, {"--data=" + missing});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.standardError, std::string(programName) + ": " + "cannot read the data directory \"" +
                                         missing + "\": No such file or directory\n");
}

// The tests' environment turns pacing off through SDL's own hint; without it
// the setting decides.
TEST(ProgramOptionsTest, WithoutVerticalSyncNoPresentIsPaced) {
    for (const VerticalSync sync : {VerticalSync::On, VerticalSync::Off}) {
        const bool on = sync == VerticalSync::On;
        ASSERT_EQ(unsetenv("SDL_RENDER_VSYNC"), 0);
        int64_t paced = -1;
        {
            ProgramRun run;
            LayerSettings settings;
            settings.verticalSync = sync;
            ApplyLayerSettings(settings);
            PressEscapeAfter(run, 3);
            EXPECT_EQ(run.RunWinMain(DataSet()), 0);
            paced = TestCounts().pacedPresents;
        }
        ASSERT_EQ(setenv("SDL_RENDER_VSYNC", "0", 1), 0);
        if (on) {
            EXPECT_GE(paced, 4) << "every run frame is paced";
        } else {
            EXPECT_EQ(paced, 0);
        }
    }
}

// A window at a whole scale: the client area is scale times the frame, each
// frame pixel shows as scale x scale screen pixels, and the pointer reaches
// the frame pixel under it, so the block of animations stays under it.
void ExpectScaledWindowRun(const LayerSettings& settings, int32_t scale) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    ProgramRun run;
    ApplyLayerSettings(settings);
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    run.AfterFrame(1, [&] {
        ASSERT_TRUE(TestClientSize(ProgramRun::Window(), &clientWidth, &clientHeight));
        // The last screen pixel of the frame pixel the scene puts the pointer on.
        TestMovePointer(ProgramRun::Window(), PointerX * scale + scale - 1,
                        PointerY * scale + scale - 1);
    });
    ShownFrame frame5;
    run.AfterFrame(5, [&] { frame5 = run.lastRunFrame; });
    // The picture on the screen while frame 6 is being shown is frame 5's at
    // the latest: compare it with frame 5, or with frame 6 where it differs.
    std::vector<uint32_t> screen;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    ShownFrame frame6;
    run.AfterFrame(6, [&] {
        frame6 = run.lastRunFrame;
        screen = TestReadWindowPixels(ProgramRun::Window(), &screenWidth, &screenHeight);
    });
    PressEscapeAfter(run, 6);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(clientWidth, ProgramFrameWidth * scale);
    EXPECT_EQ(clientHeight, ProgramFrameHeight * scale);
    ExpectSameFrame(frame5, RenderReference(5, PointerX, PointerY, {}));

    ASSERT_EQ(screenWidth, ProgramFrameWidth * scale);
    ASSERT_EQ(screenHeight, ProgramFrameHeight * scale);
    const auto colour = [](const ShownFrame& frame, int32_t x, int32_t y) {
        const uint8_t index = frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
        return 0xFF000000u | uint32_t{frame.palette[3 * index]} << 16 |
               uint32_t{frame.palette[3 * index + 1]} << 8 | frame.palette[3 * index + 2];
    };
    int64_t matching5 = 0;
    int64_t matching6 = 0;
    for (int32_t y = 0; y < screenHeight; ++y) {
        for (int32_t x = 0; x < screenWidth; ++x) {
            const uint32_t shown = screen[size_t(y) * size_t(screenWidth) + size_t(x)];
            matching5 += shown == colour(frame5, x / scale, y / scale);
            matching6 += shown == colour(frame6, x / scale, y / scale);
        }
    }
    const int64_t all = int64_t{screenWidth} * screenHeight;
    EXPECT_TRUE(matching5 == all || matching6 == all)
        << "of " << all << " screen pixels, " << matching5 << " show frame 5 and " << matching6
        << " frame 6";
}

// An indexed PNG as F12 writes it: its palette and indices, read with libpng.
struct IndexedPng {
    bool indexed = false;  // 8 bits per pixel, colour type palette
    ShownFrame frame;
};

IndexedPng ReadIndexedPng(const std::string& path) {
    IndexedPng image;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "cannot open " << path;
        return image;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        ADD_FAILURE() << "cannot decode " << path;
    } else {
        png_init_io(png, file);
        png_read_info(png, info);
        const auto width = static_cast<int32_t>(png_get_image_width(png, info));
        const auto height = static_cast<int32_t>(png_get_image_height(png, info));
        image.indexed = png_get_bit_depth(png, info) == 8 &&
                        png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        for (int i = 0; i < count && i < 256; ++i) {
            image.frame.palette[3 * i] = colours[i].red;
            image.frame.palette[3 * i + 1] = colours[i].green;
            image.frame.palette[3 * i + 2] = colours[i].blue;
        }
        if (image.indexed) {
            image.frame.width = width;
            image.frame.height = height;
            image.frame.pixels.resize(size_t(width) * size_t(height));
            for (int32_t y = 0; y < height; ++y) {
                rows.push_back(image.frame.pixels.data() + size_t(y) * size_t(width));
            }
            png_read_image(png, rows.data());
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

void PressAndRelease(int virtualKey) {
    TestKey(virtualKey, KeyAction::Press);
    TestKey(virtualKey, KeyAction::Release);
}

// F12 saves the frame on the screen, indices and palette, under the next free
// name in the directory the program started in; a file already there stays.
TEST(ProgramKeysTest, F12SavesTheFrameShownUnderTheNextFreeName) {
    const std::string directory = CurrentDirectory() + "/saved-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(directory) + " && mkdir " + Quoted(directory)).c_str()), 0);
    const std::string kept = directory + "/pALISTO-0001.png";
    { std::ofstream(kept) << "kept"; }

    ProgramRun run;
    shellSettings.saveDirectory = directory;
    run.AfterFrame(4, [] { PressAndRelease(VK_F12); });
    run.AfterFrame(8, [] { PressAndRelease(VK_F12); });
    PressEscapeAfter(run, 8);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(FileText(kept), "kept");
    const std::string first = directory + "/pALISTO-0002.png";
    const std::string then = directory + "/pALISTO-0003.png";
    EXPECT_EQ(said, std::string(programName) + ": saved the frame as " + first + "\n" +
                        programName + ": saved the frame as " + then + "\n");
    const struct {
        std::string path;
        int64_t frame;
    } saves[] = {{first, 4}, {then, 8}};
    for (const auto& save : saves) {
        const IndexedPng image = ReadIndexedPng(save.path);
        EXPECT_TRUE(image.indexed) << save.path;
        ExpectSameFrame(image.frame, RenderReference(save.frame, 0, 0, {}));
    }
    struct stat status{};
    EXPECT_NE(stat((directory + "/pALISTO-0004.png").c_str(), &status), 0);
    // Nothing but the three images: no temporary file is left.
    EXPECT_EQ(std::system(("test $(ls -A " + Quoted(directory) + " | wc -l) -eq 3").c_str()), 0);
}

// Every press of F12 saves a file, however many come between two passes of
// the loop: twenty after frame 3 (each pressed and released, one repeating),
// then one held with repeats after frame 5.
TEST(ProgramKeysTest, F12SavesOneFileForEveryPress) {
    const std::string directory = CurrentDirectory() + "/presses-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(directory) + " && mkdir " + Quoted(directory)).c_str()), 0);
    ProgramRun run;
    shellSettings.saveDirectory = directory;
    run.AfterFrame(3, [] {
        for (int press = 0; press < 20; ++press) {
            TestKey(VK_F12, KeyAction::Press);
            if (press == 7) TestKey(VK_F12, KeyAction::Repeat);
            TestKey(VK_F12, KeyAction::Release);
        }
    });
    run.AfterFrame(5, [] {
        TestKey(VK_F12, KeyAction::Press);
        TestKey(VK_F12, KeyAction::Repeat);
        TestKey(VK_F12, KeyAction::Repeat);
    });
    run.AfterFrame(6, [] { TestKey(VK_F12, KeyAction::Release); });
    PressEscapeAfter(run, 7);
    testing::internal::CaptureStdout();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    const std::string said = testing::internal::GetCapturedStdout();

    std::string expected;
    for (int number = 1; number <= 21; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "/pALISTO-%04d.png", number);
        expected += std::string(programName) + ": saved the frame as " + directory + name + "\n";
        const IndexedPng image = ReadIndexedPng(directory + name);
        EXPECT_TRUE(image.indexed) << name;
        ExpectSameFrame(image.frame, RenderReference(number <= 20 ? 3 : 5, 0, 0, {}));
    }
    EXPECT_EQ(said, expected);
    EXPECT_EQ(std::system(("test $(ls -A " + Quoted(directory) + " | wc -l) -eq 21").c_str()), 0);
}

// Started in a directory whose path is longer than the system's limit, the
// program still knows the whole path, so F12's line names it: the system
// refuses that path, and nothing is written there or anywhere else.
TEST(ProgramKeysTest, F12FromADirectoryPastThePathLimitSaysWhyInOneLine) {
    const std::string data = DataSet();
    const std::string start = CurrentDirectory();
    const std::string top = start + "/long-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(top) + " && mkdir " + Quoted(top)).c_str()), 0);
    ASSERT_EQ(chdir(top.c_str()), 0);
    std::string deep = top;
    const std::string step(200, 'd');
    while (deep.size() <= PATH_MAX) {
        ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
        ASSERT_EQ(chdir(step.c_str()), 0);
        deep += "/" + step;
    }
    ProgramRun run;
    ProgramOptions options;
    const char* const argv[] = {programName, "--data", data.c_str()};
    const int prepared = PrepareWinMain(thisProgram, 3, argv, "", &options);
    const std::string saveDirectory = shellSettings.saveDirectory;
    run.AfterFrame(2, [] { PressAndRelease(VK_F12); });
    PressEscapeAfter(run, 4);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = prepared == -1 ? run.RunWinMain(data) : prepared;
    const std::string said = testing::internal::GetCapturedStdout();
    const std::string complained = testing::internal::GetCapturedStderr();
    ASSERT_EQ(chdir(start.c_str()), 0);

    EXPECT_EQ(prepared, -1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(saveDirectory, deep);
    EXPECT_EQ(said, "");
    EXPECT_EQ(complained, std::string(programName) + ": cannot write \"" + deep +
                              "/pALISTO-0001.png\": File name too long\n");
    EXPECT_EQ(std::system(("test -z \"$(find " + Quoted(top) + " " + Quoted(start) +
                           " -maxdepth 1 -name 'pALISTO*')$(find " + Quoted(top) + " -type f)\"")
                              .c_str()),
              0)
        << "a frame was saved";
    EXPECT_EQ(std::system(("rm -rf " + Quoted(top)).c_str()), 0);
}

// A save that cannot be written is one line, nothing is written, and the
// scene goes on: a directory that is not there, one whose every name is taken.
TEST(ProgramKeysTest, F12WhereNothingCanBeWrittenSaysWhyAndRunsOn) {
    const std::string missing = CurrentDirectory() + "/no-such-save-directory";
    const std::string full = CurrentDirectory() + "/full-save-directory-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(full) + " && mkdir " + Quoted(full) + " && cd " +
                           Quoted(full) + " && seq -f 'pALISTO-%04g.png' 1 9999 | xargs touch")
                              .c_str()),
              0);
    const struct {
        std::string directory;
        std::string line;
    } cases[] = {
        {missing, "cannot write \"" + missing + "/pALISTO-0001.png\": No such file or directory"},
        {full, "cannot save the frame: pALISTO-0001.png to pALISTO-9999.png all exist in " + full},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.directory);
        ProgramRun run;
        shellSettings.saveDirectory = c.directory;
        run.AfterFrame(2, [] { PressAndRelease(VK_F12); });
        PressEscapeAfter(run, 5);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run.RunWinMain(DataSet()), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(programName) + ": " + c.line + "\n");
        // Ended by ESC, seen in the frame after the fifth one counted.
        EXPECT_EQ(demoState.state, FrameState::Stop);
        EXPECT_EQ(run.runFrames, 6);
    }
    // The full directory holds its 9999 empty files and nothing else.
    EXPECT_EQ(std::system(("test $(ls -A " + Quoted(full) + " | wc -l) -eq 9999 && test -z \"$(find " +
                           Quoted(full) + " -type f -size +0)\"")
                              .c_str()),
              0);
}

// P stops the scene where it is and the loop waits; the focus coming and
// going meanwhile does not resume it; P again goes on from the same frame.
TEST(ProgramKeysTest, PausePressedTwiceWaitsAndResumesWhereItStopped) {
    ProgramRun run;
    run.AfterFrame(3, [] { PressAndRelease(VK_P); });
    DemoState atPause{};
    int64_t framesAtPause = -1;
    bool changedWhilePaused = false;
    run.EveryWait([&](int64_t wait) {
        if (wait == 1) {
            atPause = demoState;
            framesAtPause = run.runFrames;
            TestFocus(ProgramRun::Window(), FocusChange::Lost);
            TestFocus(ProgramRun::Window(), FocusChange::Gained);
        }
        changedWhilePaused |= run.runFrames != framesAtPause ||
                              demoState.sweep != atPause.sweep ||
                              demoState.animFrame != atPause.animFrame || !scenePaused;
        if (wait == 2) PressAndRelease(VK_P);
    });
    ShownFrame frame8;
    run.AfterFrame(8, [&] { frame8 = run.lastRunFrame; });
    PressEscapeAfter(run, 8);
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    EXPECT_EQ(framesAtPause, 3);
    EXPECT_GE(run.waits, 2) << "the focus ended the pause";
    EXPECT_FALSE(changedWhilePaused);
    EXPECT_EQ(run.runFrames, 9);
    ExpectSameFrame(frame8, RenderReference(8, 0, 0, {}));
}

// While paused no frame runs, yet ESC and closing the window still end the
// program with status 0 at once; ESC through the scene's Stop step. The
// close takes one pass more: its message, then the quit it posts (whose wait
// returns at once).
TEST(ProgramKeysTest, EscapeAndClosingEndThePausedProgram) {
    const struct {
        const char* name;
        void (*end)();
        FrameState finalState;
        int64_t waits;
    } cases[] = {
        {"ESC", [] { PressAndRelease(VK_ESCAPE); }, FrameState::Stop, 1},
        {"close", [] { TestRequestClose(ProgramRun::Window()); }, FrameState::Run, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.AfterFrame(3, [] { PressAndRelease(VK_P); });
        run.EveryWait([&](int64_t wait) {
            if (wait == 1) c.end();
            // A program that went on waiting: a quit ends the test's run.
            if (wait == c.waits + 1) TestRequestQuit();
        });
        EXPECT_EQ(run.RunWinMain(DataSet()), 0);
        EXPECT_EQ(run.runFrames, 3);
        EXPECT_EQ(run.waits, c.waits);
        EXPECT_EQ(demoState.state, c.finalState);
        EXPECT_EQ(running, 0);
    }
}

// F12 saves what the screen shows: with a view on (F2), the view in its
// palette, not the picture beneath it; while paused, the frame the pause kept.
TEST(ProgramKeysTest, F12SavesTheViewShownAndThePausedFrame) {
    const std::string directory = CurrentDirectory() + "/saved-view-" + programName;
    ASSERT_EQ(std::system(("rm -rf " + Quoted(directory) + " && mkdir " + Quoted(directory)).c_str()), 0);
    ProgramRun run;
    shellSettings.saveDirectory = directory;
    run.AfterFrame(2, [] { PressAndRelease(VK_F2); });
    run.AfterFrame(3, [] {
        PressAndRelease(VK_F12);
        PressAndRelease(VK_F2);
    });
    run.AfterFrame(5, [] { PressAndRelease(VK_P); });
    run.EveryWait([](int64_t wait) {
        if (wait == 1) PressAndRelease(VK_F12);
        if (wait == 2) PressAndRelease(VK_ESCAPE);
        if (wait == 3) TestRequestQuit();  // ESC was not seen
    });
    testing::internal::CaptureStdout();
    EXPECT_EQ(run.RunWinMain(DataSet()), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.runFrames, 5);
    EXPECT_EQ(run.waits, 2);
    const IndexedPng spans = ReadIndexedPng(directory + "/pALISTO-0001.png");
    ExpectSameFrame(spans.frame, RenderReference(3, 0, 0, {}, "spans"));
    const IndexedPng priority = ReadIndexedPng(directory + "/pALISTO-0002.png");
    ExpectSameFrame(priority.frame, RenderReference(5, 0, 0, {}, "priority"));
}

// A timed run ends by itself after its frames, each as the benchmarks' user
// moves the scene: both arrows held towards the lower right (the view is far
// from the limits in 20 frames), the pointer at the screen's centre.
TEST(ProgramTimedRunTest, RunsTheScriptedFramesAndEnds) {
    constexpr int64_t Frames = 20;
    TimedRunFigures figures;
    {
        ProgramRun run;
        ASSERT_TRUE(StartTimedRun(Frames));
        EXPECT_EQ(run.RunWinMain(DataSet()), 0);
        figures = FinishTimedRun();
        EXPECT_EQ(run.runFrames, Frames);
        EXPECT_EQ(demoState.state, FrameState::Stop);
        ExpectSameFrame(run.lastRunFrame,
                        RenderReference(Frames, ProgramFrameWidth / 2, ProgramFrameHeight / 2,
                                        {"right@1-20", "down@1-20"}));
    }
    EXPECT_FALSE(TimedRunStarted());
    EXPECT_EQ(figures.frames, Frames);
    EXPECT_GT(figures.seconds, 0);
    EXPECT_GT(figures.medianMilliseconds, 0);
    EXPECT_LE(figures.medianMilliseconds * 1e-3, figures.seconds);
}

TEST(ProgramTimedRunTest, PrintsOneLineOfFiguresAndEndsWithStatusZero) {
    const ChildResult result = RunChild(DataSet(), "dummy", 0, {"--timedemo", "30"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.standardError, "");
    const std::regex line(std::string(programName) +
                          ": 30 frames in [0-9]+\\.[0-9]{3} s, [0-9]+\\.[0-9] frames per second, "
                          "median [0-9]+\\.[0-9]{2} ms per frame composing and presenting, "
                          "through the (surface|texture) path\n");
    EXPECT_TRUE(std::regex_match(result.standardOutput, line)) << result.standardOutput;
}

}  // namespace
