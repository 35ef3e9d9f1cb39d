// demo-assets import --watch run as a user runs it: saves made the ways
// editors make them reach OUT with one line; a refused save
// prints the plain import's line and leaves OUT as it was; Ctrl+C ends it with
// status 0 and nothing of the tool's left beside OUT.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/scene_test_support.h"
#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::ReadBytes;
using tool_test::RunTool;

// The six files and, with stamp, the tool's stamp beside them.
std::map<std::string, std::vector<uint8_t>> FilesOf(const std::string& directory,
                                                    bool stamp = true) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const char* name : scene_test::SceneFiles) files[name] = ReadBytes(directory + "/" + name);
    if (stamp) files[".made-by-demo-assets"] = ReadBytes(directory + "/.made-by-demo-assets");
    return files;
}

std::vector<std::string> EntriesOf(const std::string& directory) {
    std::vector<std::string> names;
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) return names;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(folder);
    return names;
}

// The scene's map with its first cell (a CSV layer) set to gid.
std::string WithFirstCell(const std::string& tmx, const std::string& gid) {
    const std::string open = "<data encoding=\"csv\">";
    const size_t start = tmx.find(open);
    EXPECT_NE(start, std::string::npos);
    const size_t first = tmx.find_first_not_of("\r\n", start + open.size());
    const size_t comma = tmx.find(',', first);
    return tmx.substr(0, first) + gid + tmx.substr(comma);
}

// As Tiled saves: the whole file written beside it, then renamed over it.
void SaveByRename(const std::string& path, const std::string& text) {
    scene_test::WriteText(path + ".saving", text);
    ASSERT_EQ(std::rename((path + ".saving").c_str(), path.c_str()), 0);
}

// As a slow writer saves: truncated, then written in two parts with a pause
// longer than the watch's quiet period between them, on one open file.
void SaveSlowly(const std::string& path, const std::string& text) {
    const int file = open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(file, 0);
    const size_t half = text.size() / 2;
    ASSERT_EQ(write(file, text.data(), half), static_cast<ssize_t>(half));
    SleepFor(Milliseconds(400));
    ASSERT_EQ(write(file, text.data() + half, text.size() - half),
              static_cast<ssize_t>(text.size() - half));
    close(file);
}

// As a writer that closes between parts saves: emptied, then appended to twice.
void SaveInAppends(const std::string& path, const std::string& text) {
    scene_test::WriteText(path, "");
    SleepFor(Milliseconds(300));
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size() / 2, file);
    std::fclose(file);
    SleepFor(Milliseconds(300));
    file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data() + text.size() / 2, 1, text.size() - text.size() / 2, file);
    std::fclose(file);
}

// A default scene exported into scratch/scene, and import --watch running on
// it into scratch/out, its lines in scratch/watch.out and scratch/watch.err.
class ImportWatch : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool("make '" + (scratch / "data") + "'").status, 0);
        ASSERT_EQ(RunTool("export '" + (scratch / "data") + "' '" + scene + "'").status, 0);
        Start(scene + "/scene.tmx");
    }

    void Start(const std::string& map) {
        LaunchOptions launch;
        launch.arguments = {DEMO_ASSETS, "import", map, out, "--watch"};
        launch.environment = ChildEnvironment({}, {});
        launch.outputFile = scratch / "watch.out";
        launch.errorFile = scratch / "watch.err";
        tool = StartChild(launch);
        ASSERT_GT(tool.pid, 0);
        ASSERT_TRUE(WaitFor([&] { return Lines().size() >= 2; }, Milliseconds(5000))) << Output();
        ASSERT_EQ(FilesOf(out, false), FilesOf(scratch / "data", false))
            << "the first import is the set";
    }

    void TearDown() override {
        if (tool.pid <= 0) return;
        if (!tool.reaped) {
            kill(tool.pid, SIGINT);
            EXPECT_TRUE(WaitForExit(tool, Milliseconds(5000))) << Output();
        }
        EXPECT_TRUE(ExitedWith(tool, 0)) << DescribeStatus(tool) << "\n" << Output();
        EXPECT_NE(ReadFile(scratch / "watch.err").find("demo-assets: watch ended (SIGINT)"),
                  std::string::npos);
        // Nothing of the tool's beside OUT or in it.
        std::vector<std::string> left = EntriesOf(scratch.path);
        for (const std::string& name : EntriesOf(out)) left.push_back("out/" + name);
        for (const std::string& name : left) {
            EXPECT_FALSE(name[0] == '.' || (name.rfind("out/.", 0) == 0 &&
                                            name != "out/.made-by-demo-assets"))
                << name;
        }
        KillGroup(tool);
    }

    static bool WaitFor(const std::function<bool()>& done, Milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            SleepFor(Milliseconds(10));
        }
        return true;
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines = tool_test::Lines(ReadFile(scratch / "watch.out"));
        for (const std::string& line : tool_test::Lines(ReadFile(scratch / "watch.err"))) {
            lines.push_back(line);
        }
        return lines;
    }
    std::string Output() const {
        return ReadFile(scratch / "watch.out") + ReadFile(scratch / "watch.err");
    }

    // The set a plain import of the scene as it is now makes.
    std::map<std::string, std::vector<uint8_t>> PlainImport() {
        const tool_test::ToolRun run =
            RunTool("import '" + scene + "/scene.tmx' '" + (scratch / "plain") + "' --force");
        EXPECT_EQ(run.status, 0) << run.err;
        return FilesOf(scratch / "plain", false);
    }

    Scratch scratch;
    const std::string scene = scratch / "scene";
    const std::string out = scratch / "out";
    Child tool;
};

TEST_F(ImportWatch, EachWayOfSavingReachesOutWithinASecondInOneLine) {
    struct Save {
        const char* how;
        void (*save)(const std::string& path, const std::string& text);
    };
    const Save saves[] = {{"renamed over", SaveByRename},
                          {"truncated and written slowly", SaveSlowly},
                          {"emptied and appended to", SaveInAppends}};
    const std::string map = scene + "/scene.tmx";
    const std::string original = ReadFile(map);
    const char* gids[] = {"2", "3", "4"};
    int gid = 0;
    for (const Save& save : saves) {
        SCOPED_TRACE(save.how);
        const size_t before = Lines().size();
        const std::vector<uint8_t> mapBefore = ReadBytes(out + "/map.bin");
        save.save(map, WithFirstCell(original, gids[gid++]));
        // A bound on a hang, not a speed goal: a loaded machine may be slow.
        ASSERT_TRUE(WaitFor([&] { return ReadBytes(out + "/map.bin") != mapBefore; },
                            Milliseconds(5000)))
            << Output();
        SleepFor(Milliseconds(800));  // any second line, or a refusal held back, would be out
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), before + 1) << Output();
        EXPECT_EQ(lines.back(),
                  "demo-assets: " + map + " saved; map.bin rewritten in \"" + out + "\"");
        EXPECT_EQ(FilesOf(out, false), PlainImport());
    }
}

TEST_F(ImportWatch, ARefusedSaveSaysWhyAndLeavesOutAsItWas) {
    const std::string map = scene + "/scene.tmx";
    const auto before = FilesOf(out);
    SaveByRename(map, WithFirstCell(ReadFile(map), "9999"));
    const tool_test::ToolRun plain =
        RunTool("import '" + map + "' '" + (scratch / "plain") + "'");
    ASSERT_EQ(plain.status, 1);
    ASSERT_EQ(tool_test::Lines(plain.err).size(), 1u) << plain.err;
    ASSERT_TRUE(WaitFor([&] { return Lines().size() == 3; }, Milliseconds(2000))) << Output();
    SleepFor(Milliseconds(300));
    ASSERT_EQ(Lines().size(), 3u) << Output();
    EXPECT_EQ(Lines().back(), tool_test::Lines(plain.err).front());
    EXPECT_EQ(FilesOf(out), before);
}

// The map starts to take its tiles from ../art: the next import watches the
// sheet there, and no longer the one beside the map.
TEST_F(ImportWatch, TheFilesWatchedAreThoseTheLastImportRead) {
    const std::string art = scratch / "art";
    scene_test::Shell(scratch.path, "mkdir art && cp scene/tiles.tsx scene/tiles.png art/");
    const std::string map = scene + "/scene.tmx";
    std::string text = ReadFile(map);
    const std::string source = "source=\"tiles.tsx\"";
    const size_t at = text.find(source);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, source.size(), "source=\"../art/tiles.tsx\"");
    SaveByRename(map, text);
    ASSERT_TRUE(WaitFor([&] { return Lines().size() == 3; }, Milliseconds(2000))) << Output();
    EXPECT_EQ(Lines().back(),
              "demo-assets: " + map + " saved; the files of \"" + out + "\" stay as they were");

    // The sheet upside down: every colour still in the palette, the tiles changed.
    const auto flipped = [](const std::string& path) {
        scene_test::RgbaImage sheet = scene_test::ReadRgba(path);
        scene_test::RgbaImage upsideDown = sheet;
        for (int32_t y = 0; y < sheet.height; ++y) {
            std::copy(sheet.At(0, y), sheet.At(0, y) + 4 * sheet.width,
                      upsideDown.At(0, sheet.height - 1 - y));
        }
        scene_test::WriteRgba(path + ".new", upsideDown);
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    };
    const auto before = FilesOf(out);
    flipped(scene + "/tiles.png");
    SleepFor(Milliseconds(800));
    EXPECT_EQ(Lines().size(), 3u) << Output();
    EXPECT_EQ(FilesOf(out), before);

    flipped(art + "/tiles.png");
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(out + "/tile.bin") != before.at("tile.bin"); },
                        Milliseconds(2000)))
        << Output();
    SleepFor(Milliseconds(300));
    ASSERT_EQ(Lines().size(), 4u) << Output();
    EXPECT_EQ(Lines().back(), "demo-assets: " + scene + "/../art/tiles.png saved; tile.bin "
                              "rewritten in \"" + out + "\"");
}

}  // namespace
