#pragma once
// What a suite that runs one of the two programs in a window on its own X
// server does with it, whatever starts the program: the table of programs,
// the case's X server, waiting for the running scene, screenshots of the
// client area, the checks of the steady scene and of the block under the
// pointer, where the view settles, the clean end, and the behaviours of the
// table (tests/behaviours/behaviours.md), written once here. A suite derives
// its fixture from ProgramWindowTest and says how it starts its program, how
// its lines and paths look and what the display's rate is.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/e2e/scene_reference.h"
#include "tests/e2e/screen_checks.h"
#include "tests/e2e/suite_files.h"
#include "tests/e2e/x_session.h"

using Clock = std::chrono::steady_clock;

constexpr char WindowTitle[] = "pALISTO";

struct Program {
    const char* name;  // "demo-gdi", "demo-ddraw"
    const char* path;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t frameWidth;
    int32_t frameHeight;
    bool fullScreen;
    // Pointer positions at which, between them, every cell of the block of
    // animations lies on the frame clear of the sweeping band, the animation
    // frame and the corner sprite. The small frame needs two.
    std::vector<ViewPosition> blockPointers;
};

void PrintTo(const Program& program, std::ostream* out);
// "gdi", "ddraw": the case names' last part.
std::string ProgramName(const ::testing::TestParamInfo<Program>& info);

bool InCi();

// The environment a person's session gives a program on the X server display:
// the test's own without another display or SDL's choices of driver and
// pacing, runtimeDirectory as XDG_RUNTIME_DIR, and extra added.
std::vector<std::string> ProgramEnvironment(const std::string& display,
                                            const std::string& runtimeDirectory,
                                            const std::vector<std::string>& extra = {});

// Text split at its line ends, the ends left out.
std::vector<std::string> Lines(const std::string& text);

// A binary PPM, for the screenshot of a failed check.
void SaveImage(const std::string& path, const RgbImage& image);

// Has the data tool (DEMO_ASSETS_PATH, which this library's target defines)
// write frame number (counted from 1) of the data set in data, width x
// height, with the pointer at pointer, to out (a PNG or a BMP, by its name);
// view is the tool's --view, nullptr for the scene itself. Empty when the
// tool wrote it, else what went wrong.
std::string RenderWithTool(const std::string& data, const std::string& out, int32_t width,
                           int32_t height, int64_t number, const char* view, ViewPosition pointer);

// An indexed PNG (F12's, the data tool's) in the colours of its palette;
// false with the reason.
bool ReadIndexedPng(const std::string& path, RgbImage& colours, std::string& reason);

struct SceneWindow {
    WindowId id = 0;
    WindowGeometry geometry;
};

struct Key {
    const char* name;  // as xdotool names it
    int32_t dx;        // the direction in which the view moves while it is held
    int32_t dy;
};
extern const Key Arrows[4];

// How long the suite waits; bounds on hangs, not speed goals.
struct WaitLimits {
    Milliseconds scene;   // from the start to frames running in the window
    Milliseconds end;     // from ESC or a close request to the program's end
    Milliseconds settle;  // for the frames that show the latest input
};

// The files of a suite whose cases run the programs on the default data set:
// SetUp makes them (under a directory named after pattern, as mkdtemp takes
// it) and reads the set into scene; suite.failure says what went wrong.
// TearDown removes them.
class SceneSuiteEnvironment : public ::testing::Environment {
public:
    SceneSuiteEnvironment(const char* pattern, SuiteFiles& suite, SceneData& scene)
        : pattern(pattern), suite(suite), scene(scene) {}
    void SetUp() override;
    void TearDown() override;

private:
    const char* pattern;
    SuiteFiles& suite;
    SceneData& scene;
};

// A program started on its own X server. SetUp starts the server (or skips
// the case without the X tools, except under CI); TearDown ends the program
// with EndProgram and stops the server. Param() is the case's program: a
// value-parameterised suite gives GetParam() (ForEachProgram below), a case
// of the table its own.
class ProgramWindowTest : public ::testing::Test {
public:
    virtual const Program& Param() const = 0;

    // The behaviours of the table, by case name (program_behaviours.h lists
    // them). Each starts the program itself.
    void Scene();
    void Tap();
    void Pause();
    void View();
    void Screenshot();
    void Scale();
    void MissingMap();
    void Help();
    void Pace();
    void Escape();

protected:
    // suiteName names the suite in the messages for missing X tools.
    ProgramWindowTest(SuiteFiles& suite, const SceneData& scene, WaitLimits limits,
                      const char* suiteName);

    void SetUp() override;
    void TearDown() override;
    virtual void EndProgram();

    SceneLayout Layout() const;
    // The view the program starts with: centred on the map.
    ViewPosition StartView() const;

    // Starts the program as options say, its output going to the case's
    // directory.
    void StartProgram(LaunchOptions options);

    // How the platform starts its program: in directory, with arguments
    // (paths in them as the program's system writes them, SystemPath).
    virtual void LaunchIn(const std::string& directory,
                          const std::vector<std::string>& arguments) = 0;
    // A path of ours as the program's system writes it.
    virtual std::string SystemPath(const std::string& path) const { return path; }
    // A stream's lines as the program's C library ends them.
    virtual std::vector<std::string> StreamLines(const std::string& text) const {
        return Lines(text);
    }
    // The refresh rate the program paces its frames to, read from the
    // platform as the program reads it; false with the reason.
    virtual bool DisplayRate(int32_t& rate, std::string& reason) = 0;
    std::string ErrorOutput() const;
    // Empty while the program runs; otherwise how it ended.
    std::string ProgramEnded();

    // Waits until the program's one window is on the screen and frames run in
    // it (two screenshots differ: the sprites sweep). SDL makes its X window
    // again when it first draws, so the window counts only once frames run.
    bool WaitForScene(SceneWindow& window, std::string& reason);
    // The client area; a suite whose window shows the frame scaled gives the
    // frame's pixels instead (so do the pointer's positions below).
    virtual bool ShotOfClient(const SceneWindow& window, RgbImage& client, std::string& reason);

    // Passes once check finds nothing wrong with the client area (it returns
    // the problem, empty for none); retried for a while, since the frames that
    // show the latest input may still be on their way on a slow machine.
    void ExpectScreen(const SceneWindow& window, const std::string& label,
                      const std::function<std::string(const RgbImage&)>& check);
    virtual void MovePointer(const SceneWindow& window, int32_t x, int32_t y);

    // Where the view is, once it has stopped moving: found on two screenshots
    // in a row at the same place, searched along the lines through near.
    bool SettledView(const SceneWindow& window, const PixelMask& mask, ViewPosition near,
                     ViewPosition& view, std::string& reason);

    // The frame the data tool (DEMO_ASSETS_PATH, which this library's target
    // defines) renders at this size for this pointer position.
    void RenderFrame(int32_t width, int32_t height, int32_t mouseX, int32_t mouseY,
                     IndexedImage& frame);
    // Frame number (counted from 1) of the program's frame size, or its view,
    // as the data tool renders it, in the colours of its palette.
    void RenderColours(int64_t number, const char* view, int32_t mouseX, int32_t mouseY,
                       RgbImage& colours);

    // With the pointer in the bottom-right corner the client area shows the
    // rendered frame and the centred map wherever the scene stands still, in
    // the palette's colours alone; at each of the program's block pointers
    // every uncovered cell of the block shows one animation frame, the same
    // in all of them. The client area must be the frame's size.
    void ExpectSteadySceneAndBlock(const SceneWindow& window);

    // After ESC or a close request made at asked: the program ends within the
    // end limit, with status 0, nothing on standard error and no window left.
    void ExpectCleanEndAfter(Clock::time_point asked, const char* request);
    // P holds the picture (two screenshots a while apart are the same), P
    // again lets frames run, and ESC while paused ends the program cleanly.
    void ExpectPauseResumeAndEscapeWhilePaused(const SceneWindow& window);

    // A copy of the data set without map.bin, in the case's directory.
    std::string DataWithoutMap();
    // A whole copy of the data set, in the case's directory.
    std::string CopyOfData();
    // With the program running on data (a copy of the data set): a palette
    // of every colour inverted, saved beside palette.bin and renamed over it
    // as editors save, is soon the one the client area shows, and ESC then
    // ends the program cleanly.
    void ExpectSavedPaletteShown(const SceneWindow& window, const std::string& data);

    // The program started in the suite's data set with arguments, its scene
    // running.
    void StartScene(SceneWindow& window, const std::vector<std::string>& arguments = {});
    // Once P has stopped the frames: the picture, the same on two
    // screenshots in a row. pressP: P is pressed first.
    void PausedShot(const SceneWindow& window, bool pressP, RgbImage& shot);
    // The frame numbers that shot, of the scene with the view centred and the
    // pointer at (mouseX, mouseY), shows (scene_clock.h); fails with the
    // screenshot saved when it shows none.
    std::vector<int64_t> NumbersShown(const RgbImage& shot, int32_t mouseX, int32_t mouseY,
                                      const std::string& label);
    // Passes when shot equals on every pixel the data tool's rendering of one
    // of numbers, in view, for the pointer; returns that number, else fails
    // with both pictures saved and returns 0.
    int64_t ExpectRendered(const RgbImage& shot, const std::vector<int64_t>& numbers,
                           const char* view, int32_t mouseX, int32_t mouseY,
                           const std::string& label);

    SuiteFiles& suite;
    const SceneData& scene;
    const WaitLimits limits;
    XServer server;
    Child program;
    std::string caseDirectory;
    Clock::time_point launched;

private:
    const char* suiteName;
};

// A value-parameterised suite over the programs, on a fixture of a platform:
// class FooTest : public ForEachProgram<PlatformFixture> {}.
template <class Fixture>
class ForEachProgram : public Fixture, public ::testing::WithParamInterface<Program> {
public:
    const Program& Param() const override { return this->GetParam(); }
};
