// F12 on Windows, under Wine: every press saves a file, also when the
// presses come faster than the loop looks at the key (the system's press bit
// merges them; the shell counts each WM_KEYDOWN instead).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/program_window_checks.h"
#include "tests/e2e/x_session.h"
#include "tests/windows/wine_session.h"

namespace {

namespace fs = std::filesystem;

const Program Programs[] = {
    {"demo-gdi", DEMO_WINDOWS_GDI, 1024, 768, 480, 272, false, {{245, 170}, {173, 170}}},
};

SuiteFiles suiteFiles;
SceneData sceneData;

::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WineSuite(suiteFiles, sceneData));

class WineF12Program : public WineProgram {
protected:
    WineF12Program() : WineProgram(suiteFiles, sceneData, WineLimits) {}
};

class WineF12Test : public ForEachProgram<WineF12Program> {};

// The saved frames in directory, by name.
int SavedFrames(const std::string& directory) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        count += entry.path().filename().string().rfind("pALISTO-", 0) == 0;
    return count;
}

TEST_P(WineF12Test, PressesInQuickSuccessionEachSaveAFile) {
    const std::string data = CopyOfData();
    Launch(data);
    SceneWindow window;
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
    // The keys go where the pointer is. Three presses within a few
    // milliseconds: at most one look at the key falls between them.
    MovePointer(window, 10, 10);
    SleepFor(Milliseconds(300));
    ASSERT_TRUE(Xdotool(server, {"key", "--delay", "1", "F12", "F12", "F12"}));
    const Clock::time_point deadline = Clock::now() + limits.settle;
    while (SavedFrames(data) < 3 && Clock::now() < deadline) SleepFor(Milliseconds(50));
    // A moment more, for a file too many.
    SleepFor(Milliseconds(500));
    EXPECT_EQ(SavedFrames(data), 3);
    for (const char* name : {"pALISTO-0001.png", "pALISTO-0002.png", "pALISTO-0003.png"})
        EXPECT_TRUE(fs::exists(data + "/" + name)) << name;
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ASSERT_TRUE(WaitForExit(program, limits.end)) << "ESC did not end the program";
    EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program);
}

INSTANTIATE_TEST_SUITE_P(Programs, WineF12Test, ::testing::ValuesIn(Programs), ProgramName);

}  // namespace
