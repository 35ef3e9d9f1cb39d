// How the writing commands treat the folder they write: a file edited since the
// tool wrote it is kept unless --force, an interrupted run leaves no temporary
// and the set it replaces whole, a reader never finds the new tile.bin beside
// the old map.bin, a second writer is refused, and what else the folder holds
// stays. The tool runs as a child; the signals, the kills and the concurrent
// writers come from the test.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/tools/scene_test_support.h"
#include "tests/tools/tool_test_support.h"

namespace {

namespace fs = std::filesystem;
using scene_test::SceneFiles;
using scene_test::WriteText;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;
using tool_test::WriteBytes;

using FileSet = std::map<std::string, std::vector<uint8_t>>;

constexpr Milliseconds ToolLimit(60000);  // a bound on hangs, not a speed goal

std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

FileSet SixFiles(const std::string& directory) {
    FileSet files;
    for (const char* name : SceneFiles) files[name] = ReadBytes(directory + "/" + name);
    return files;
}

std::set<std::string> SetNames() {
    std::set<std::string> names(std::begin(SceneFiles), std::end(SceneFiles));
    names.insert(".made-by-demo-assets");
    return names;
}

// The id of a process that has ended: what a writer killed outright leaves in
// the names of its folders.
std::string GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return std::to_string(child);
}

// True once the child has its SIGINT and SIGTERM handlers in place (the
// caught-signal mask the kernel shows for it), so that a signal sent from then
// on meets the tool's handling and not the default.
bool WaitUntilCatching(pid_t child) {
    const unsigned long wanted = (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1));
    for (int attempt = 0; attempt < 20000; ++attempt) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            if ((std::stoul(line.substr(7), nullptr, 16) & wanted) == wanted) return true;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// How a shell reports the tool's end: its exit status, or 128 and the
// signal's number when a signal ended it; -1, and the tool killed, when it
// has not ended within the limit.
int Finish(Child& tool) {
    if (!WaitForExit(tool, ToolLimit)) {
        KillGroup(tool);
        return -1;
    }
    return WIFEXITED(tool.waitStatus) ? WEXITSTATUS(tool.waitStatus)
                                      : 128 + WTERMSIG(tool.waitStatus);
}

std::string InterruptLine(int signal) {
    return signal == SIGINT ? "demo-assets: interrupted (SIGINT); nothing half-written is left\n"
                            : "demo-assets: terminated (SIGTERM); nothing half-written is left\n";
}

// Two scenes whose sets differ in tile.bin and map.bin together (scene B's
// first cell is mirrored, which bakes one more tile), and the set each imports to.
class SetWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool("make " + data.path).status, 0);
        ASSERT_EQ(RunTool("export " + data.path + " " + (root / "a")).status, 0);
        fs::copy(root / "a", root / "b");
        std::string tmx = ReadFile(root / "b/scene.tmx");
        const std::string csv = "<data encoding=\"csv\">\n";
        const size_t at = tmx.find(csv) + csv.size();
        const size_t comma = tmx.find(',', at);
        const uint32_t first = static_cast<uint32_t>(std::stoul(tmx.substr(at, comma - at)));
        tmx.replace(at, comma - at, std::to_string(first | 0x80000000u));
        WriteText(root / "b/scene.tmx", tmx);
        for (const char* scene : {"a", "b"}) {
            const ToolRun run = Import(scene, root / ("set-" + std::string(scene)));
            ASSERT_EQ(run.status, 0) << run.err;
        }
        setA = SixFiles(root / "set-a");
        setB = SixFiles(root / "set-b");
        ASSERT_NE(setA["tile.bin"], setB["tile.bin"]);
        ASSERT_NE(setA["map.bin"], setB["map.bin"]);
        ASSERT_EQ(setA["palette.bin"], setB["palette.bin"]);
        fs::create_directory(place.path + "/out");
        out = place / "out";
    }
    // A case that stops early leaves no tool running.
    void TearDown() override {
        for (Child& tool : tools) KillGroup(tool);
    }

    // The tool started as a child of the test, its standard error going to
    // errPath, so that the test can signal it while it runs.
    Child& StartTool(const std::vector<std::string>& arguments, const std::string& errPath) {
        LaunchOptions launch;
        launch.arguments = {DEMO_ASSETS};
        launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
        launch.environment = ChildEnvironment({}, {});
        launch.errorFile = errPath;
        tools.push_back(StartChild(launch));
        return tools.back();
    }

    ToolRun Import(const std::string& scene, const std::string& into,
                   const std::string& more = "") {
        return RunTool("import " + (root / (scene + "/scene.tmx")) + " " + into + more);
    }
    std::vector<std::string> ImportArguments(const std::string& scene) {
        return {"import", root / (scene + "/scene.tmx"), out};
    }

    // OUT holds one whole set, nothing of a writer's beside it or in it.
    void ExpectOneWholeSet(const std::string& context) {
        const FileSet now = SixFiles(out);
        EXPECT_TRUE(now == setA || now == setB) << context << ": a mix of the two sets";
        const std::set<std::string> beside = Names(place.path);
        EXPECT_EQ(beside, std::set<std::string>{"out"}) << context;
        for (const std::string& name : beside) {
            if (name == "out") continue;
            for (const std::string& left : Names(place / name)) ADD_FAILURE() << name << "/" << left;
        }
        EXPECT_EQ(Names(out), SetNames()) << context;
    }

    Scratch data;
    Scratch root;
    Scratch place;  // holds only out, so that anything a writer leaves beside it shows
    std::string out;
    FileSet setA;
    FileSet setB;
    std::list<Child> tools;  // every one started, for TearDown
};

// A file the user edited after the tool wrote it is kept, with one line naming
// it; a file as the tool left it is replaced; --force replaces either.
TEST_F(SetWritesTest, EditedFilesAreKeptUnlessForced) {
    struct Case {
        const char* command;  // writes into OUT
        const char* edited;   // the file the user changes there
    };
    const Case cases[] = {{"export", "scene.tmx"}, {"export", "tiles.png"},
                          {"import", "map.bin"},   {"import", "tile.bin"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.edited);
        Scratch folder;
        const std::string into = folder / "out";
        const std::string run = std::string(c.command) + " " +
                                (c.command == std::string("export") ? data.path
                                                                    : root / "b/scene.tmx") +
                                " " + into;
        ASSERT_EQ(RunTool(run).status, 0);
        // Written by the tool and unchanged since: replaced without a word.
        ASSERT_EQ(RunTool(run).status, 0);
        const std::string path = into + "/" + c.edited;
        std::vector<uint8_t> edited = ReadBytes(path);
        edited.push_back('!');
        WriteBytes(path, edited);
        const std::set<std::string> before = Names(into);

        ToolRun refused = RunTool(run);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "demo-assets: " + std::string(c.edited) + " in \"" + into +
                                   "\" differs from what demo-assets last wrote there; nothing "
                                   "written (--force replaces it)\n");
        EXPECT_EQ(ReadBytes(path), edited);
        EXPECT_EQ(Names(into), before);
        EXPECT_EQ(Names(folder.path), std::set<std::string>{"out"});

        const ToolRun forced = RunTool(run + " --force");
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_NE(ReadBytes(path), edited);
        EXPECT_EQ(RunTool(run).status, 0) << "what --force wrote is the tool's again";
    }
    // A file of that name that the tool never wrote is a user's too, and make
    // keeps counting only its own sets as its to replace.
    WriteBytes(out + "/map.bin", {1, 2, 3});
    EXPECT_EQ(Import("a", out).status, 1);
    EXPECT_EQ(ReadBytes(out + "/map.bin"), (std::vector<uint8_t>{1, 2, 3}));
    const ToolRun make = RunTool("make " + (root / "set-b"));
    EXPECT_EQ(make.status, 1);
    EXPECT_NE(make.err.find("not made by demo-assets make"), std::string::npos) << make.err;
    EXPECT_EQ(SixFiles(root / "set-b"), setB);
}

// Beside the set, the folder keeps what the user put there: files, links,
// folders; a folder named through a link is written where the link points.
TEST_F(SetWritesTest, WhatElseTheFolderHoldsStays) {
    WriteText(out + "/notes.txt", "mine");
    fs::create_directory(out + "/art");
    WriteText(out + "/art/sketch.txt", "drawn");
    fs::create_symlink("notes.txt", out + "/link.txt");
    fs::create_directory_symlink("out", place / "alias");
    const ToolRun run = Import("b", place / "alias");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(place / "alias"));
    EXPECT_EQ(SixFiles(out), setB);
    EXPECT_EQ(ReadFile(out + "/notes.txt"), "mine");
    EXPECT_EQ(ReadFile(out + "/art/sketch.txt"), "drawn");
    EXPECT_EQ(fs::read_symlink(out + "/link.txt"), "notes.txt");
    EXPECT_EQ(Names(place.path), (std::set<std::string>{"alias", "out"}));
}

// A folder that is a mount point cannot be swapped with a folder beside it:
// the set is still written whole over the earlier one, and nothing is left.
TEST_F(SetWritesTest, AMountPointIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    if (mount("tmpfs", out.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    struct Unmount {
        const std::string& at;
        ~Unmount() { EXPECT_EQ(umount(at.c_str()), 0) << std::strerror(errno); }
    } unmount{out};
    ToolRun run = Import("a", out);
    EXPECT_EQ(run.status, 0) << run.err;
    run = Import("b", out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SixFiles(out), setB);
    EXPECT_EQ(Names(out), SetNames());
    EXPECT_EQ(Names(place.path), std::set<std::string>{"out"});
}

// SIGINT or SIGTERM while a long GIF is written: the partial GIF goes, the
// earlier one of that name stays, one line, 130 or 143.
TEST_F(SetWritesTest, AnInterruptedRenderLeavesNoTemporary) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const std::string gif = place / "long.gif";
        WriteText(gif, "earlier");
        Child& child =
            StartTool({"render", data.path, gif, "--frames", "1-100000"}, root / "err");
        ASSERT_GT(child.pid, 0) << "cannot start " << DEMO_ASSETS;
        bool writing = false;
        for (int wait = 0; wait < 60000 && !writing; ++wait) {
            for (const std::string& name : Names(place.path)) {
                writing |= name.rfind(".long.gif.", 0) == 0;
            }
            if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(writing) << "no temporary appeared";
        kill(child.pid, signal);
        EXPECT_EQ(Finish(child), 128 + signal);
        EXPECT_EQ(ReadFile(root / "err"), InterruptLine(signal));
        EXPECT_EQ(Names(place.path), (std::set<std::string>{"long.gif", "out"}));
        EXPECT_EQ(ReadFile(gif), "earlier");
    }
}

// An import interrupted at any moment, by a signal it can catch or by a kill
// it cannot: OUT holds the old set or the new one, whole. After a caught
// signal nothing of the writer remains; after a kill, the next run clears it.
TEST_F(SetWritesTest, AnInterruptedImportLeavesOneWholeSet) {
    ASSERT_EQ(Import("a", out).status, 0);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Import("b", out).status, 0);
    ASSERT_EQ(Import("a", out).status, 0);
    const auto whole = (std::chrono::steady_clock::now() - started) / 2;
    constexpr int Steps = 16;
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        for (int step = 0; step < Steps; ++step) {
            const std::string context = "signal " + std::to_string(signal) + " at step " +
                                        std::to_string(step) + " of " + std::to_string(Steps);
            Child& child = StartTool(ImportArguments(step % 2 == 0 ? "b" : "a"), root / "err");
            ASSERT_GT(child.pid, 0) << "cannot start " << DEMO_ASSETS;
            ASSERT_TRUE(WaitUntilCatching(child.pid)) << context;
            std::this_thread::sleep_for(whole * step / (Steps - 4));
            kill(child.pid, signal);
            const int status = Finish(child);
            const std::string err = ReadFile(root / "err");
            if (status == 0) {
                EXPECT_EQ(err, "") << context;
            } else {
                EXPECT_EQ(status, 128 + signal) << context << ": " << err;
                if (signal != SIGKILL) {
                    EXPECT_EQ(err, InterruptLine(signal)) << context;
                }
            }
            if (signal != SIGKILL) {
                ExpectOneWholeSet(context + ", status " + std::to_string(status) + ": " + err);
            } else {
                const FileSet now = SixFiles(out);
                EXPECT_TRUE(now == setA || now == setB) << context << ": a mix of the two sets";
                const ToolRun next = Import("a", out);
                EXPECT_EQ(next.status, 0) << context << ": " << next.err;
                ExpectOneWholeSet(context + ", after the next run");
            }
        }
    }
}

// A reader that opens the folder and then its files (as a loader does) finds
// tile.bin and map.bin of one set, while imports replace the set again and again.
TEST_F(SetWritesTest, AReaderNeverFindsTwoSetsMixed) {
    ASSERT_EQ(Import("a", out).status, 0);
    // What tells the sets apart: tile.bin's size and map.bin's first cell.
    const auto key = [](const FileSet& set) {
        const std::vector<uint8_t>& map = set.at("map.bin");
        return std::pair<off_t, int>(static_cast<off_t>(set.at("tile.bin").size()),
                                     map[4] | map[5] << 8);
    };
    ASSERT_NE(key(setA).first, key(setB).first);
    ASSERT_NE(key(setA).second, key(setB).second);
    std::atomic<bool> writing{true};
    std::atomic<int> mixes{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (writing) {
            const int folder = open(out.c_str(), O_RDONLY | O_DIRECTORY);
            if (folder < 0) continue;
            struct stat tiles;
            const int map = openat(folder, "map.bin", O_RDONLY);
            uint8_t cell[2];
            if (fstatat(folder, "tile.bin", &tiles, 0) == 0 && map >= 0 &&
                pread(map, cell, 2, 4) == 2) {
                const std::pair<off_t, int> seen(tiles.st_size, cell[0] | cell[1] << 8);
                if (seen != key(setA) && seen != key(setB)) ++mixes;
                ++reads;
            }
            if (map >= 0) close(map);
            close(folder);
        }
    });
    for (int round = 0; round < 12; ++round) {
        const ToolRun run = Import(round % 2 == 0 ? "b" : "a", out);
        EXPECT_EQ(run.status, 0) << run.err;
    }
    writing = false;
    reader.join();
    EXPECT_EQ(mixes, 0) << "of " << reads << " reads";
    EXPECT_GT(reads, 0);
}

// What a writer killed outright leaves beside OUT, in each of the states it
// can be killed in, is cleared by the next writer, and nothing of the user's
// is lost with it.
TEST_F(SetWritesTest, TheNextRunClearsWhatAKilledWriterLeft) {
    const std::string gone = GonePid();
    enum class Left { PartOfTheNewSet, TheSwappedOutSet, TheSetInForceAside };
    const std::pair<Left, const char*> cases[] = {
        {Left::PartOfTheNewSet, "killed while writing the new set"},
        {Left::TheSwappedOutSet, "killed before the old set's folder was emptied"},
        {Left::TheSetInForceAside, "killed between renaming OUT aside and the new set in"}};
    for (const auto& [left, what] : cases) {
        SCOPED_TRACE(what);
        ASSERT_EQ(Import("b", out, " --force").status, 0);
        WriteText(out + "/notes.txt", "mine");
        const bool aside = left == Left::TheSetInForceAside;
        const std::string folder = place / (".out." + std::string(aside ? "old" : "new") + "-" +
                                            gone + "-abc123");
        if (aside) {
            // The set in force, with what the user keeps beside it; OUT is gone.
            fs::rename(out, folder);
            fs::create_directory(folder + "/art");
            WriteText(folder + "/art/sketch.txt", "drawn");
        } else {
            // Set files that must not reach OUT, and a link of the user's file.
            fs::create_directory(folder);
            WriteBytes(folder + "/tile.bin", setA["tile.bin"]);
            WriteBytes(folder + "/map.bin", {1, 2});
            fs::create_hard_link(out + "/notes.txt", folder + "/notes.txt");
        }
        if (left == Left::TheSwappedOutSet) {
            // A folder of the user's, not yet moved into the new set's.
            fs::create_directory(folder + "/art");
            WriteText(folder + "/art/sketch.txt", "drawn");
        }
        // And a temporary of a file it was writing on its own.
        WriteText((aside ? folder : out) + "/.map.bin.tmp-" + gone + "-abc123", "half");
        const ToolRun run = Import("a", out);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(SixFiles(out), setA);
        EXPECT_EQ(ReadFile(out + "/notes.txt"), "mine");
        std::set<std::string> kept = SetNames();
        kept.insert("notes.txt");
        if (left != Left::PartOfTheNewSet) {
            EXPECT_EQ(ReadFile(out + "/art/sketch.txt"), "drawn");
            kept.insert("art");
        }
        EXPECT_EQ(Names(out), kept);
        EXPECT_EQ(Names(place.path), std::set<std::string>{"out"});
        fs::remove_all(out + "/art");
        fs::remove(out + "/notes.txt");
    }
}

// A second writer while one holds the folder is refused in one line and
// changes nothing; imports racing each other each write a whole set or are
// refused.
TEST_F(SetWritesTest, ASecondWriterIsRefused) {
    ASSERT_EQ(Import("a", out).status, 0);
    {
        const int held = open(out.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        const ToolRun refused = Import("b", out);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "demo-assets: \"" + out +
                                   "\" is being written by another demo-assets; nothing written\n");
        const ToolRun make = RunTool("make " + out);
        EXPECT_EQ(make.status, 1);
        EXPECT_EQ(make.err, refused.err);
        close(held);
    }
    ExpectOneWholeSet("after the refusals");
    EXPECT_EQ(SixFiles(out), setA);

    for (int round = 0; round < 8; ++round) {
        Child& first = StartTool(ImportArguments("a"), root / "err-a");
        Child& second = StartTool(ImportArguments("b"), root / "err-b");
        for (const auto& [child, err] : {std::pair{&first, "err-a"}, std::pair{&second, "err-b"}}) {
            const int status = Finish(*child);
            const std::string line = ReadFile(root / err);
            if (status == 1) {
                EXPECT_NE(line.find("is being written by another demo-assets"), std::string::npos)
                    << line;
            } else {
                EXPECT_EQ(status, 0) << line;
            }
        }
        ExpectOneWholeSet("round " + std::to_string(round));
    }
}

}  // namespace
