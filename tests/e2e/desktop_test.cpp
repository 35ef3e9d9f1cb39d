// What the desktop gets back from demo-ddraw: however the program ends (ESC,
// a close request, SIGINT, SIGTERM, or a load that fails), the screen keeps
// its size, the pointer its place, the cursor its picture and nobody holds a
// grab on the pointer; no window titled "pALISTO" is left. Each case runs on
// its own virtual X server, whose screen (800 x 600) is not the program's mode,
// so that a mode left switched would show. And without any display at all,
// each program's one line is the only one on standard error.

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Runs the programs as child processes and judges them from outside, by exit status, standard
// error and what a separate X client can read. DesktopTest records the desktop, launches
// demo-ddraw, waits for a moving scene, ends it in the way the parameter names and compares a
// second record with the first. The failing load skips the scene and is expected to end by itself.
// The test cases share one data set in suite, made before the first test; its failure text is
// checked before a program starts. DesktopWithoutDisplayTest starts no server and checks the
// single error line.
constexpr char Title[] = "pALISTO";
constexpr int32_t ScreenWidth = 800;
constexpr int32_t ScreenHeight = 600;
// Where the pointer rests before the program starts; nothing moves it after.
constexpr int32_t PointerX = 123;
// The point is neither a corner nor the centre of the screen (400, 300), so a pointer warped to
// one of those would be noticed.
constexpr int32_t PointerY = 77;

// These bound hangs of programs built with AddressSanitizer on a busy
// machine; they are not speed goals.
constexpr Milliseconds SceneLimit(20000);
// Counted from the moment the program is told to end, when it is already running; SceneLimit also
// has to cover its start.
constexpr Milliseconds EndLimit(5000);

// The value must be exactly "true"; an unset variable, "1" or "TRUE" counts as no CI.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// A final newline adds no empty line: "a\n" gives one line, empty text none, and "a\n\nb" three.
// The checks for a single error line rely on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The data set made once, and each case's scratch directory.
SuiteFiles suite;

// GoogleTest owns the registered object and deletes it, so nothing here may. It calls SetUp before
// the first test and TearDown after the last, by which time a failed case has had its chance to
// set suite.keep.
class SuiteEnvironment : public ::testing::Environment {
public:
    void SetUp() override { MakeSuiteFiles("/tmp/demo-desktop-XXXXXX", DEMO_ASSETS_PATH, suite); }
    void TearDown() override { RemoveSuiteFiles(suite); }
};
::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new SuiteEnvironment);

std::string NewCaseDirectory() { return NewCaseDirectory(suite); }

// What the desktop looks like to another client of the X server.
struct DesktopState {
    // The starting values match no real desktop: a pointer at -1, no size and no cursor. A state
    // that was never filled therefore cannot pass for a good reading.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t pointerX = -1;
    int32_t pointerY = -1;
    bool pointerFree = false;  // another client can grab the pointer
    int32_t cursorWidth = 0;
    int32_t cursorHeight = 0;
    std::vector<unsigned long> cursor;  // ARGB, as XFixes gives it
    bool cursorVisible = false;         // some pixel of it is not transparent
};

// On failure it returns false with reason set, and state may be partly filled. Each call opens its
// own connection, so the server sees a client other than the program under test, which the grab
// probe depends on.
bool ReadDesktop(const XServer& server, DesktopState& state, std::string& reason) {
    // xwininfo for the screen's size, as any script would read it.
    WindowGeometry root;
    if (!QueryGeometry(server, RootWindowOf(server), root, reason)) return false;
    state.screenWidth = root.width;
    state.screenHeight = root.height;

    Display* connection = XOpenDisplay(server.display.c_str());
    if (connection == nullptr) {
        reason = "cannot connect to " + server.display;
        return false;
    }
    const Window rootWindow = DefaultRootWindow(connection);
    Window under = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    // Just x and y, which are relative to the root window, are used; the other results are there
    // because the call demands them.
    XQueryPointer(connection, rootWindow, &under, &child, &x, &y, &windowX, &windowY, &buttons);
    state.pointerX = x;
    state.pointerY = y;

    // Trying to grab is the probe: the server refuses while another client holds the pointer. A
    // grab that succeeds is released at once, or this client would itself keep the pointer from
    // the program.
    const int grab = XGrabPointer(connection, rootWindow, False, ButtonPressMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
    state.pointerFree = grab == GrabSuccess;
    if (state.pointerFree) XUngrabPointer(connection, CurrentTime);

    int eventBase = 0;
    int errorBase = 0;
    bool ok = true;
    // A missing extension sets ok and carries on, so that the connection is still closed below.
    if (!XFixesQueryExtension(connection, &eventBase, &errorBase)) {
        reason = "the X server has no XFixes extension";
        ok = false;
    } else if (XFixesCursorImage* image = XFixesGetCursorImage(connection)) {
        state.cursorWidth = image->width;
        state.cursorHeight = image->height;
        // XFixes gives one unsigned long per pixel even where that is 64 bits wide, so the
        // elements are copied as they are. The copy must come before XFree releases the image.
        state.cursor.assign(image->pixels, image->pixels + size_t(image->width) * image->height);
        state.cursorVisible = false;
        // Alpha is the top byte of the 32-bit value: 0xFF000000 >> 24 is 255 and counts as
        // visible, 0x00FFFFFF >> 24 is 0 and does not. One opaque pixel is enough.
        for (unsigned long pixel : state.cursor) state.cursorVisible |= (pixel >> 24) != 0;
        XFree(image);
    } else {
        reason = "XFixesGetCursorImage gave nothing";
        ok = false;
    }
    // Waits until the server has handled the requests, the ungrab among them, before the
    // connection goes.
    XSync(connection, False);
    XCloseDisplay(connection);
    return ok;
}

// Every window with the title, mapped or not: a window left unmapped is
// still left behind.
std::vector<std::string> WindowsTitled(const XServer& server, const std::string& title) {
    // The name is a regular expression; the anchors keep longer titles that merely contain this
    // one from matching.
    CommandResult result =
        RunCommand({"xdotool", "search", "--name", "^" + title + "$"},
                   ChildEnvironment({}, {"DISPLAY=" + server.display}), Milliseconds(5000));
    return Lines(result.output);
}

// SDL_VIDEODRIVER and WAYLAND_DISPLAY are listed without a new value, since one taken over from
// the developer's session could steer SDL away from the test's X server.
std::vector<std::string> ProgramEnvironment(const std::string& display) {
    return ChildEnvironment({"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY",
                             "XDG_RUNTIME_DIR", "ASAN_OPTIONS"},
                            {"DISPLAY=" + display, "XDG_RUNTIME_DIR=" + suite.runtime,
                             // System libraries leak under X; ours are checked headless.
                             "ASAN_OPTIONS=detect_leaks=0"});
}

enum class Ending { Escape, CloseRequest, Interrupt, Terminate, FailedLoad };

struct EndingCase {
    const char* name;
    Ending ending;
    int status;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

// Both signals expect status 0, so the program has to catch them and leave by its normal way out;
// dying from the signal would fail the case.
const EndingCase Endings[] = {
    {"Escape", Ending::Escape, 0},         {"CloseRequest", Ending::CloseRequest, 0},
    {"Sigint", Ending::Interrupt, 0},      {"Sigterm", Ending::Terminate, 0},
    {"FailedLoad", Ending::FailedLoad, 1},
};

class DesktopTest : public ::testing::TestWithParam<EndingCase> {
protected:
    // FAIL and GTEST_SKIP return from here, and GoogleTest then leaves out the test body but still
    // calls TearDown.
    void SetUp() override {
        if (!suite.failure.empty()) FAIL() << suite.failure;
        const std::string missing = MissingXTool();
        if (!missing.empty()) {
            if (InCi()) FAIL() << missing << " is not installed; under CI the e2e tests must run";
            GTEST_SKIP()
                << missing << " is not installed: the desktop tests need Xvfb, xdotool, "
                << "xwininfo and xwd, and are skipped without them (CI=true fails instead)";
        }
        // Made after the checks, so a skipped case leaves no directory behind.
        caseDirectory = NewCaseDirectory();
        std::string reason;
        ASSERT_TRUE(
            StartXServer(server, ScreenWidth, ScreenHeight, caseDirectory + "/xvfb", reason))
            << reason;
    }

    // Runs after a skip or a failed start too, when program or server may never have been started.
    // The program goes first, while its X server is still there.
    void TearDown() override {
        KillGroup(program);
        StopXServer(server);
        if (HasFailure()) suite.keep = true;
    }

    // The working directory decides which data set the program loads. Its output goes to files, so
    // it can never block on a full pipe, and the error text can be read while it still runs.
    void Launch(const std::string& dataDirectory) {
        LaunchOptions options;
        options.arguments = {DEMO_DDRAW_PATH};
        options.environment = ProgramEnvironment(server.display);
        options.workingDirectory = dataDirectory;
        options.outputFile = caseDirectory + "/stdout";
        options.errorFile = caseDirectory + "/stderr";
        program = StartChild(options);
        ASSERT_GE(program.pid, 0) << "cannot start " << DEMO_DDRAW_PATH;
    }

    std::string ErrorOutput() const { return ReadFile(caseDirectory + "/stderr"); }

    // The one full-screen window is up and its frames run: two screenshots
    // differ, as the sprites sweep.
    bool WaitForScene(WindowId& window, std::string& reason) {
        const Clock::time_point deadline = Clock::now() + SceneLimit;
        while (Clock::now() < deadline) {
            // A limit of zero just polls. A program that has ended is reported at once with its
            // error output, instead of after the whole SceneLimit.
            if (WaitForExit(program, Milliseconds(0))) {
                reason = "demo-ddraw ended (" + DescribeStatus(program) + "): " + ErrorOutput();
                return false;
            }
            const std::vector<WindowId> found = FindWindows(server, Title);
            WindowGeometry geometry;
            // A window that exists but is not yet viewable, or a second one with the same title,
            // means another round.
            if (found.size() == 1 && QueryGeometry(server, found[0], geometry, reason) &&
                geometry.viewable) {
                RgbImage first;
                RgbImage second;
                if (TakeScreenshot(server, first, reason)) {
                    // The pause gives the sprites time to move. Two equal pictures, as from a
                    // screen still blank, are no proof of running frames, and the loop tries
                    // again.
                    SleepFor(Milliseconds(80));
                    if (TakeScreenshot(server, second, reason) && first.pixels != second.pixels) {
                        window = found[0];
                        return true;
                    }
                }
            }
            SleepFor(Milliseconds(50));
        }
        // The text keeps the last reason from the loop, which tells which step was still failing
        // when time ran out.
        reason = "no running scene within " + std::to_string(SceneLimit.count()) + " ms (" +
                 reason + "); standard error: " + ErrorOutput();
        return false;
    }

    XServer server;
    Child program;
    std::string caseDirectory;
};

TEST_P(DesktopTest, DesktopIsGivenBackAsItWas) {
    const EndingCase& ending = GetParam();
    // The pointer is placed before the first reading, so that the reading holds the position to be
    // kept.
    ASSERT_TRUE(Xdotool(server, {"mousemove", std::to_string(PointerX), std::to_string(PointerY)}));
    DesktopState before;
    std::string reason;
    ASSERT_TRUE(ReadDesktop(server, before, reason)) << reason;
    ASSERT_EQ(before.screenWidth, ScreenWidth);
    ASSERT_EQ(before.pointerX, PointerX);
    ASSERT_EQ(before.pointerY, PointerY);
    // Preconditions of the comparison: if the pointer were already held or the cursor already
    // invisible, finding the same afterwards would prove nothing.
    ASSERT_TRUE(before.pointerFree);
    ASSERT_TRUE(before.cursorVisible);

    std::string data = suite.data;
    if (ending.ending == Ending::FailedLoad) {
        // The copy without map.bin goes to the case's own directory, so the shared data set stays
        // whole for the other cases.
        data = caseDirectory + "/data";
        fs::create_directories(data);
        for (const fs::directory_entry& file : fs::directory_iterator(suite.data))
            if (file.path().filename() != "map.bin") fs::copy(file.path(), data);
    }
    Launch(data);

    if (ending.ending != Ending::FailedLoad) {
        WindowId window = 0;
        ASSERT_TRUE(WaitForScene(window, reason)) << reason;
        // Full screen holds the pointer, which shows that the probe sees it.
        DesktopState during;
        ASSERT_TRUE(ReadDesktop(server, during, reason)) << reason;
        EXPECT_FALSE(during.pointerFree) << "demo-ddraw in full screen does not hold the pointer";
        switch (ending.ending) {
        case Ending::Escape:
            // No window is named, so the key arrives as if typed and the program must have the
            // keyboard focus to get it.
            ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
            break;
        case Ending::CloseRequest:
            ASSERT_TRUE(SendCloseRequest(server.display, window, reason)) << reason;
            break;
        case Ending::Interrupt:
            ASSERT_EQ(kill(program.pid, SIGINT), 0);
            break;
        case Ending::Terminate:
            ASSERT_EQ(kill(program.pid, SIGTERM), 0);
            break;
        // Not reached, as the condition above excludes it; it is here so that the switch names
        // each Ending.
        case Ending::FailedLoad:
            break;
        }
    }
    // A failing load was launched just now, so its limit must include the start: 20 seconds
    // instead of 5.
    ASSERT_TRUE(WaitForExit(program, ending.ending == Ending::FailedLoad ? SceneLimit : EndLimit))
        << "demo-ddraw still runs; standard error: " << ErrorOutput();
    EXPECT_TRUE(ExitedWith(program, ending.status))
        << DescribeStatus(program) << "; standard error: " << ErrorOutput();
    if (ending.ending == Ending::FailedLoad) {
        const std::vector<std::string> lines = Lines(ErrorOutput());
        // Fatal, because lines[0] is read next.
        ASSERT_EQ(lines.size(), 1u) << ErrorOutput();
        // rfind with position 0 looks for the text at the very start, so this is a prefix test and
        // the rest of the line is free.
        EXPECT_EQ(lines[0].rfind("demo-ddraw: cannot load \"map.bin\": no such file in " + data, 0),
                  0u)
            << lines[0];
    } else {
        // An ending that was asked for must be silent: a single warning on standard error fails
        // the case.
        EXPECT_EQ(ErrorOutput(), "");
    }

    DesktopState after;
    // Read after the program is gone. The server drops a finished client's grab by itself, but a
    // switched mode or a moved pointer stays, so those are the program's to undo.
    ASSERT_TRUE(ReadDesktop(server, after, reason)) << reason;
    EXPECT_EQ(after.screenWidth, before.screenWidth) << "the screen's mode was not given back";
    EXPECT_EQ(after.screenHeight, before.screenHeight) << "the screen's mode was not given back";
    EXPECT_EQ(after.pointerX, before.pointerX) << "the pointer was moved";
    EXPECT_EQ(after.pointerY, before.pointerY) << "the pointer was moved";
    EXPECT_TRUE(after.pointerFree) << "the pointer is still grabbed";
    EXPECT_TRUE(after.cursorVisible) << "the cursor is hidden";
    EXPECT_EQ(after.cursorWidth, before.cursorWidth);
    EXPECT_EQ(after.cursorHeight, before.cursorHeight);
    // Compared inside EXPECT_TRUE, so a failure prints the message and not the pixels of both
    // cursors.
    EXPECT_TRUE(after.cursor == before.cursor) << "the cursor is not the desktop's";
    const std::vector<std::string> left = WindowsTitled(server, Title);
    EXPECT_TRUE(left.empty()) << left.size() << " window(s) titled \"" << Title << "\" left";
}

INSTANTIATE_TEST_SUITE_P(Endings, DesktopTest, ::testing::ValuesIn(Endings),
                         [](const ::testing::TestParamInfo<EndingCase>& info) {
                             // The name becomes the end of the test's name, as in
                             // Endings/DesktopTest.DesktopIsGivenBackAsItWas/Escape, so it may
                             // hold just letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// No X server, no Wayland compositor and no XDG_RUNTIME_DIR, as in a bare
// login shell: SDL must not let libwayland add its own complaint.
class DesktopWithoutDisplayTest : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override { KillGroup(program); }
    Child program;
};

TEST_P(DesktopWithoutDisplayTest, OneLineAndStatusOne) {
    ASSERT_TRUE(suite.failure.empty()) << suite.failure;
    // Looks for a display number nobody uses: if either the socket or the lock file of :99 exists,
    // it goes on to :100 and so on. Starting the program on a number in use could open a window on
    // someone's screen.
    int number = 99;
    for (;; ++number) {
        struct stat info;
        const std::string n = std::to_string(number);
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
            stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0)
            break;
    }
    const std::string directory = NewCaseDirectory();
    LaunchOptions options;
    options.arguments = {GetParam()};
    options.environment = ChildEnvironment(
        {"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "ASAN_OPTIONS"},
        {"DISPLAY=:" + std::to_string(number), "ASAN_OPTIONS=detect_leaks=0"});
    options.workingDirectory = suite.data;
    options.errorFile = directory + "/stderr";
    program = StartChild(options);
    ASSERT_GE(program.pid, 0);
    ASSERT_TRUE(WaitForExit(program, SceneLimit)) << GetParam() << " still runs";
    EXPECT_TRUE(ExitedWith(program, 1)) << DescribeStatus(program);
    const std::string error = ReadFile(directory + "/stderr");
    const std::vector<std::string> lines = Lines(error);
    // Counts the whole of standard error, so a line added by a system library fails the test as
    // well.
    ASSERT_EQ(lines.size(), 1u) << "standard error: " << error;
    // The program is expected to introduce itself by its file name, which is taken from the path
    // so that one test serves both programs.
    const std::string name = fs::path(GetParam()).filename().string();
    EXPECT_EQ(lines[0].rfind(name + ": cannot open the display: ", 0), 0u) << lines[0];
    // The line must quote the value the program was given, for instance DISPLAY is ":99".
    EXPECT_NE(lines[0].find("DISPLAY is \":" + std::to_string(number) + "\""), std::string::npos)
        << lines[0];
    if (HasFailure()) suite.keep = true;
}

INSTANTIATE_TEST_SUITE_P(Programs, DesktopWithoutDisplayTest,
                         ::testing::Values(DEMO_DDRAW_PATH, DEMO_GDI_PATH),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // The hyphen in the file names is not allowed in a test name, hence
                             // the mapping. A path other than demo-gdi becomes Ddraw, so a third
                             // program would need a name of its own here.
                             return fs::path(info.param).filename().string() == "demo-gdi"
                                        ? std::string("Gdi")
                                        : std::string("Ddraw");
                         });

}  // namespace
