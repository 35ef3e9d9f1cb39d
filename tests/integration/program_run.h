#pragma once
// Running a whole program in this process: WinMain on the default data set,
// with input scripted frame by frame through the layer's hooks, and the frame
// it showed compared with what `demo-assets render` makes of the same script.
// Also the built program as a child process, for what only a real process
// shows (its exit status and its line on standard error).
//
// Each test file is one program: it links one display library and defines
// ProgramFrameWidth, ProgramFrameHeight and DEMO_PROGRAM before including this.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "app/input_device.h"
#include "app/shell.h"
#include "platform/testing.h"
#include "programs/program_start.h"
#include "programs/this_program.h"

// The frame of an 8-bit BMP as `demo-assets render` writes it: read field by
// field, little-endian, rows bottom-up and padded to 4 bytes.
struct ReferenceFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // top row first
    std::array<uint8_t, 768> palette{};
};

inline uint32_t ReadLittle(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + size_t(i));
    return value;
}

inline bool ReadBmp8(const std::string& path, ReferenceFrame* frame, std::string* why) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    if (bytes.size() < 54 + 1024 || bytes[0] != 'B' || bytes[1] != 'M') {
        *why = path + ": not a BMP of the expected size";
        return false;
    }
    const uint32_t pixelsAt = ReadLittle(bytes, 10, 4);
    const int32_t width = static_cast<int32_t>(ReadLittle(bytes, 18, 4));
    const int32_t height = static_cast<int32_t>(ReadLittle(bytes, 22, 4));
    if (ReadLittle(bytes, 14, 4) != 40 || ReadLittle(bytes, 28, 2) != 8 ||
        ReadLittle(bytes, 30, 4) != 0 || width <= 0 || height <= 0) {
        *why = path + ": not an uncompressed bottom-up 8-bit BMP";
        return false;
    }
    const size_t rowBytes = (size_t(width) + 3) & ~size_t{3};
    if (bytes.size() < pixelsAt + rowBytes * size_t(height)) {
        *why = path + ": pixels cut short";
        return false;
    }
    frame->width = width;
    frame->height = height;
    for (int i = 0; i < 256; ++i) {
        frame->palette[3 * i] = bytes[54 + 4 * i + 2];
        frame->palette[3 * i + 1] = bytes[54 + 4 * i + 1];
        frame->palette[3 * i + 2] = bytes[54 + 4 * i];
    }
    frame->pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y) {
        const size_t from = pixelsAt + size_t(height - 1 - y) * rowBytes;
        std::copy_n(bytes.begin() + ptrdiff_t(from), width,
                    frame->pixels.begin() + ptrdiff_t(size_t(y) * size_t(width)));
    }
    return true;
}

inline std::string CurrentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

inline std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// The default data set, made once per test program in its working directory.
inline const std::string& DataSet() {
    static const std::string directory = [] {
        const std::string made = CurrentDirectory() + "/data-" + programName;
        const std::string command = Quoted(DEMO_ASSETS) + " make " + Quoted(made);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return made;
    }();
    return directory;
}

// What `demo-assets render` shows for a script; holds are "right@3-8" etc.;
// view one of render's --view names; dataSet the default one when empty.
inline ReferenceFrame RenderReference(int64_t frames, int32_t mouseX, int32_t mouseY,
                                      const std::vector<std::string>& holds,
                                      const std::string& view = "picture",
                                      const std::string& dataSet = "") {
    const std::string output = CurrentDirectory() + "/reference-" + programName + ".bmp";
    std::string command = Quoted(DEMO_ASSETS) + " render " +
                          Quoted(dataSet.empty() ? DataSet() : dataSet) + " " +
                          Quoted(output) + " --size " + std::to_string(ProgramFrameWidth) + "x" +
                          std::to_string(ProgramFrameHeight) + " --frames " +
                          std::to_string(frames) + " --mouse " + std::to_string(mouseX) + "," +
                          std::to_string(mouseY) + " --view " + view;
    for (const std::string& hold : holds) command += " --hold " + hold;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    ReferenceFrame frame;
    std::string why;
    EXPECT_TRUE(ReadBmp8(output, &frame, &why)) << why;
    return frame;
}

// One in-process run of WinMain with a script of input.
class ProgramRun {
public:
    using Step = std::function<void()>;

    ProgramRun() {
        TestResetPlatform();
        TestRecordFrames(FrameRecording::On);
        // The module state of a program that has just started, told by its
        // entry point which program it is.
        ResetFrameDriver("");
        shellSettings = ShellSettingsFor(thisProgram);
        mouseX = 0;
        mouseY = 0;
        displayFailure = "";
    }

    ~ProgramRun() {
        // A run that ended without the Stop step leaves the scene loaded.
        if (demoState.state != FrameState::Stop) {
            demoState.state = FrameState::Stop;
            RunFrame();
        }
        TestOnPresent(nullptr);
        TestOnPeek(nullptr);
        TestOnWait(nullptr);
        TestResetPlatform();
    }

    // step runs right after run frame `frame` (counted from 1) is shown; what
    // it injects is seen from the next frame on.
    void AfterFrame(int64_t frame, Step step) { afterFrame[frame].push_back(std::move(step)); }

    // step runs at the start of every message-loop pass, before its pump, with
    // the pass's number (counted from 1); what it injects that pass pumps.
    void EveryPass(std::function<void(int64_t)> step) { everyPass = std::move(step); }

    // step runs at the start of every WaitMessage (the loop's wait while the
    // program is inactive), with the wait's number (counted from 1); what it
    // injects ends that wait.
    void EveryWait(std::function<void(int64_t)> step) { everyWait = std::move(step); }

    // Runs WinMain reading the data set of directory; its exit status.
    int RunWinMain(const std::string& directory) {
        TestOnPresent([this](int64_t) {
            // Only a frame the frame driver composed is a run frame: not the
            // paints before the scene runs, nor a repaint of a frame already
            // counted (an exposure, a reloaded set's palette).
            if (demoState.runFrames == runFrames) return;
            runFrames = demoState.runFrames;
            lastRunFrame = TestLastFrame();
            RunSteps(afterFrame, runFrames);
        });
        TestOnPeek([this](int64_t pass) {
            passes = pass;
            if (pass == PassLimit) {
                ADD_FAILURE() << "the program still runs after " << PassLimit << " passes";
                TestRequestQuit();
            }
            if (everyPass) everyPass(pass);
        });
        TestOnWait([this](int64_t wait) {
            waits = wait;
            if (everyWait) everyWait(wait);
        });
        dataDirectory = directory;
        char commandLine[] = "";
        const int status = WinMain(nullptr, nullptr, commandLine, 0);
        dataDirectory.clear();
        return status;
    }

    // The program's window: the one the display made.
    static HWND Window() { return TestNewestWindow(); }

    static constexpr int64_t PassLimit = 200000;
    int64_t runFrames = 0;
    int64_t passes = 0;
    int64_t waits = 0;
    ShownFrame lastRunFrame;

private:
    static void RunSteps(std::map<int64_t, std::vector<Step>>& steps, int64_t key) {
        auto found = steps.find(key);
        if (found == steps.end()) return;
        for (Step& step : found->second) step();
    }

    std::map<int64_t, std::vector<Step>> afterFrame;
    std::function<void(int64_t)> everyPass;
    std::function<void(int64_t)> everyWait;
};

inline void ExpectSameFrame(const ShownFrame& shown, const ReferenceFrame& reference) {
    ASSERT_EQ(shown.width, reference.width);
    ASSERT_EQ(shown.height, reference.height);
    EXPECT_TRUE(std::equal(shown.palette.begin(), shown.palette.end(), reference.palette.begin()))
        << "the palette in force differs";
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < shown.pixels.size(); ++i) {
        if (shown.pixels[i] == reference.pixels[i]) continue;
        if (differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at " << first % size_t(shown.width) << ","
                             << first / size_t(shown.width);
}

// The built program as a child process.
struct ChildResult {
    int status = -1;  // exit status, or -1 when it did not exit by itself
    std::string standardOutput;
    std::string standardError;
};

inline std::string FileText(const std::string& path) {
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Runs DEMO_PROGRAM with arguments in directory with SDL_VIDEODRIVER=driver,
// or with no display at all (no driver, DISPLAY and WAYLAND_DISPLAY unset)
// when driver is null; sends SIGTERM after termAfterMs milliseconds when that
// is positive. Gives up after 60 s.
inline ChildResult RunChild(const std::string& directory, const char* driver, int termAfterMs,
                            const std::vector<std::string>& arguments = {}) {
    const std::string outputFile = CurrentDirectory() + "/stdout-" + programName + ".txt";
    const std::string errorFile = CurrentDirectory() + "/stderr-" + programName + ".txt";
    std::vector<const char*> argv{DEMO_PROGRAM};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(120);
        if (driver != nullptr) {
            setenv("SDL_VIDEODRIVER", driver, 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        if (std::freopen(errorFile.c_str(), "w", stderr) == nullptr) _exit(121);
        if (std::freopen(outputFile.c_str(), "w", stdout) == nullptr) _exit(121);
        execv(DEMO_PROGRAM, const_cast<char* const*>(argv.data()));
        _exit(122);
    }
    ChildResult result;
    if (child < 0) return result;
    int waited = 0;
    int status = 0;
    bool ended = false;
    bool termSent = false;
    while (!ended && waited < 60000) {
        if (!termSent && termAfterMs > 0 && waited >= termAfterMs) {
            kill(child, SIGTERM);
            termSent = true;
        }
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) {
            usleep(10000);
            waited += 10;
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << DEMO_PROGRAM << " did not end";
        return result;
    }
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    result.standardOutput = FileText(outputFile);
    result.standardError = FileText(errorFile);
    return result;
}

inline int64_t LineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

// The data set without one of its files.
inline std::string DataSetWithout(const std::string& fileName) {
    const std::string directory = CurrentDirectory() + "/data-without-" + fileName + "-" + programName;
    const std::string command = "rm -rf " + Quoted(directory) + " && cp -r " + Quoted(DataSet()) +
                                " " + Quoted(directory) + " && rm " +
                                Quoted(directory + "/" + fileName);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return directory;
}
