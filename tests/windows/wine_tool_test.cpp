// demo-assets built for Windows, run under Wine beside the Linux tool: make
// writes the same bytes, check reads them alike, render writes the same
// pictures, and what the build lacks is refused with one line and nothing
// written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets/data_set_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/windows/wine_session.h"

namespace {

namespace fs = std::filesystem;

// Bounds a hang; the first run in a fresh prefix sets the prefix up.
constexpr Milliseconds ToolLimit(240000);

struct ToolRun {
    int status = -1;
    std::string output;  // standard output, then standard error, without the CRs
};

// The tool in directory: the Linux one, or the Windows one under wine.
ToolRun RunTool(bool windows, const fs::path& directory, const std::vector<std::string>& arguments) {
    std::vector<std::string> command;
    if (windows) {
        command = {"wine", DEMO_WINDOWS_ASSETS};
    } else {
        command = {DEMO_ASSETS_PATH};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    const CommandResult result = RunCommand(command, WineEnvironment({}), ToolLimit, directory);
    ToolRun run;
    if (!result.finished) return run;
    run.status = result.exitCode;
    run.output = result.output + result.errors;
    run.output.erase(std::remove(run.output.begin(), run.output.end(), '\r'), run.output.end());
    return run;
}

class WineToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch.emplace("demo-wine-tool");
        root = scratch->path;
        const ToolRun linux = RunTool(false, root, {"make", "linux"});
        ASSERT_EQ(linux.status, 0) << linux.output;
        const ToolRun windows = RunTool(true, root, {"make", "windows"});
        ASSERT_EQ(windows.status, 0) << windows.output;
    }
    static void TearDownTestSuite() {
        EndWine();
        scratch.reset();
    }
    static std::optional<Scratch> scratch;
    static fs::path root;  // the scratch folder
};
std::optional<Scratch> WineToolTest::scratch;
fs::path WineToolTest::root;

TEST_F(WineToolTest, MakeWritesTheLinuxBytesAndCheckReadsThemAlike) {
    std::vector<std::string> names(std::begin(DataSetFileNames), std::end(DataSetFileNames));
    names.push_back(".made-by-demo-assets");  // the stamp names the files alike
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string linux = ReadFile(root / "linux" / name);
        ASSERT_FALSE(linux.empty());
        EXPECT_TRUE(ReadFile(root / "windows" / name) == linux) << "the bytes differ";
    }
    const ToolRun windowsCheck = RunTool(true, root, {"check", "windows"});
    const ToolRun linuxCheck = RunTool(false, root, {"check", "linux"});
    EXPECT_EQ(windowsCheck.status, 0) << windowsCheck.output;
    EXPECT_EQ(windowsCheck.output, linuxCheck.output);
    // Again: the stamp shows the files as the earlier make left them.
    const ToolRun again = RunTool(true, root, {"make", "windows"});
    EXPECT_EQ(again.status, 0) << again.output;
}

TEST_F(WineToolTest, RenderWritesTheLinuxPictures) {
    const std::vector<std::vector<std::string>> renders = {
        {"frame.png", "--frames", "30", "--mouse", "400,250", "--hold", "right@5-20"},
        {"spans.png", "--view", "spans", "--size", "480x272", "--frames", "3"},
        {"frame.bmp", "--frames", "12"},
    };
    for (const std::vector<std::string>& render : renders) {
        SCOPED_TRACE(render[0]);
        for (const char* side : {"linux", "windows"}) {
            std::vector<std::string> arguments{"render", side, std::string(side) + "-" + render[0]};
            arguments.insert(arguments.end(), render.begin() + 1, render.end());
            const ToolRun run = RunTool(std::string(side) == "windows", root, arguments);
            ASSERT_EQ(run.status, 0) << side << ": " << run.output;
        }
        const std::string linux = ReadFile(root / ("linux-" + render[0]));
        ASSERT_FALSE(linux.empty());
        EXPECT_TRUE(ReadFile(root / ("windows-" + render[0])) == linux) << "the pictures differ";
    }
}

TEST_F(WineToolTest, WhatTheBuildLacksIsRefusedWithOneLineAndNothingWritten) {
    struct Refusal {
        std::vector<std::string> arguments;
        const char* written;  // what must not appear
        const char* named;    // what the line names
    };
    const Refusal refusals[] = {
        {{"render", "windows", "moving.gif", "--frames", "1-3"}, "moving.gif", "giflib"},
        {{"export", "windows", "exported"}, "exported", "export"},
        {{"import", "exported/scene.tmx", "imported"}, "imported", "import"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.arguments[0]);
        const ToolRun run = RunTool(true, root, refusal.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
        EXPECT_EQ(run.output.rfind("demo-assets: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(refusal.named), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(root / refusal.written));
    }
}

}  // namespace
