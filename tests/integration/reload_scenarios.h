#pragma once
// The data set reloaded while the program runs: a changed file reaches the
// picture within a second, a refused one changes nothing and says why, F5
// reloads at once, and the view is clamped to a smaller map. Run on the
// program the including test file links (see program_run.h), after
// program_scenarios.h.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "app/data_watch.h"
#include "app/scene.h"
#include "assets/data_file_writers.h"
#include "tests/integration/program_run.h"

namespace {

using ReloadClock = std::chrono::steady_clock;

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int16_t Int16At(const std::vector<uint8_t>& bytes, size_t at) {
    int16_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// A copy of the default set, for one test to change.
std::string CopyOfDataSet(const std::string& name) {
    const std::string directory = CurrentDirectory() + "/reload-" + name + "-" + programName;
    const std::string command = "rm -rf " + Quoted(directory) + " && cp -r " + Quoted(DataSet()) +
                                " " + Quoted(directory);
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return directory;
}

// New contents for one file of the default set that every frame shows.
std::vector<uint8_t> ChangedFile(const std::string& fileName) {
    std::vector<uint8_t> bytes = FileBytes(DataSet() + "/" + fileName);
    if (fileName == "palette.bin") {
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(255 - b);
    } else if (fileName == "tile.bin") {
        // Every tile's pixels one palette entry further on, after the header.
        for (size_t i = 4; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + 1);
    } else if (fileName == "map.bin") {
        // Each row one cell to the left, its first cell at its end.
        const size_t width = size_t(Int16At(bytes, 0));
        const size_t height = size_t(Int16At(bytes, 2));
        for (size_t r = 0; r < height; ++r) {
            uint8_t* row = bytes.data() + 4 + 2 * width * r;
            std::rotate(row, row + 2, row + 2 * width);
        }
    }
    return bytes;
}

// The top-left corner of the default map, extra tiles larger each way than
// the smallest map the program runs.
std::vector<uint8_t> SmallerMap(int32_t tileSize, int32_t extra) {
    const std::vector<uint8_t> bytes = FileBytes(DataSet() + "/map.bin");
    const int16_t fullWidth = Int16At(bytes, 0);
    const int16_t width = static_cast<int16_t>(ProgramFrameWidth / tileSize + 2 + extra);
    const int16_t height = static_cast<int16_t>(ProgramFrameHeight / tileSize + 2 + extra);
    std::vector<int16_t> cells;
    for (int16_t r = 0; r < height; ++r) {
        for (int16_t c = 0; c < width; ++c) cells.push_back(Int16At(bytes, 4 + 2 * size_t(r * fullWidth + c)));
    }
    return EncodeTileMap(width, height, cells.data());
}

bool SameFrame(const ReferenceFrame& a, const ReferenceFrame& b) {
    return a.pixels == b.pixels && a.palette == b.palette;
}

// Ends the run by ESC once `seconds` have passed since *since was set
// (ReloadClock's epoch: not yet), keeping the frame shown last and its number.
void EndAfter(ProgramRun& run, const ReloadClock::time_point* since, double seconds,
              ShownFrame* frame, int64_t* frameNumber) {
    run.EveryPass([=, &run](int64_t) {
        if (*frameNumber != 0 || *since == ReloadClock::time_point{}) return;
        if (ReloadClock::now() - *since < std::chrono::duration<double>(seconds)) return;
        *frame = run.lastRunFrame;
        *frameNumber = run.runFrames;
        TestKey(VK_ESCAPE, KeyAction::Press);
    });
}

// A file saved while the scene runs is in the picture a second later, as
// `demo-assets render` makes the new set at the same frame: the frame count,
// the animation, the view (moved from the start) and the pointer kept. The
// save is written in two parts, the second after a pause shorter than the
// quiet time the program waits for, and the first part alone is never read.
TEST(ProgramReloadTest, ChangedFileReachesThePictureWithinASecond) {
    for (const char* fileName : {"tile.bin", "map.bin", "palette.bin"}) {
        SCOPED_TRACE(fileName);
        const std::string directory = CopyOfDataSet("changed");
        const std::vector<uint8_t> changed = ChangedFile(fileName);
        ProgramRun run;
        ReloadClock::time_point saved{};
        std::thread writer;
        run.AfterFrame(1, [] { TestMovePointer(ProgramRun::Window(), PointerWindowX, PointerWindowY); });
        HoldKey(run, VK_RIGHT, 2, 8);
        run.AfterFrame(10, [&] {
            saved = ReloadClock::now();
            writer = std::thread([&] {
                const std::string path = directory + "/" + fileName;
                WriteBytes(path, std::vector<uint8_t>(changed.begin(), changed.begin() + ptrdiff_t(changed.size() / 2)));
                std::this_thread::sleep_for(std::chrono::milliseconds(DataQuietMilliseconds / 3));
                WriteBytes(path, changed);
            });
        });
        ShownFrame last;
        int64_t lastNumber = 0;
        EndAfter(run, &saved, 1.0, &last, &lastNumber);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run.RunWinMain(directory), 0);
        if (writer.joinable()) writer.join();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_GT(lastNumber, 10);
        const std::vector<std::string> holds{"right@2-8"};
        const ReferenceFrame before = RenderReference(lastNumber, PointerX, PointerY, holds);
        const ReferenceFrame after =
            RenderReference(lastNumber, PointerX, PointerY, holds, "picture", directory);
        EXPECT_FALSE(SameFrame(before, after)) << "the change shows in no frame";
        ExpectSameFrame(last, after);
    }
}

// A save that cannot be loaded keeps the running scene and prints the load's
// own refusal, once; the next save that loads is taken.
TEST(ProgramReloadTest, RefusedSaveChangesNothingAndTheNextSaveIsTaken) {
    const std::string directory = CopyOfDataSet("refused");
    const std::string mapPath = directory + "/map.bin";
    const std::vector<uint8_t> good = FileBytes(mapPath);
    const std::vector<uint8_t> changed = ChangedFile("map.bin");
    ProgramRun run;
    ReloadClock::time_point refusedAt{};
    ReloadClock::time_point changedAt{};
    ShownFrame refusedFrame;
    int64_t refusedNumber = 0;
    std::string refusal;
    run.AfterFrame(5, [&] {
        WriteBytes(mapPath, std::vector<uint8_t>(good.begin(), good.begin() + 1204));
        refusedAt = ReloadClock::now();
    });
    ShownFrame last;
    int64_t lastNumber = 0;
    run.EveryPass([&](int64_t) {
        if (refusedAt == ReloadClock::time_point{}) return;
        const ReloadClock::time_point now = ReloadClock::now();
        if (refusedNumber == 0 && now - refusedAt >= std::chrono::seconds(1)) {
            refusedFrame = run.lastRunFrame;
            refusedNumber = run.runFrames;
            refusal = testing::internal::GetCapturedStderr();
            testing::internal::CaptureStderr();
            WriteBytes(mapPath, changed);
            changedAt = now;
        }
        if (lastNumber == 0 && changedAt != ReloadClock::time_point{} &&
            now - changedAt >= std::chrono::seconds(1)) {
            last = run.lastRunFrame;
            lastNumber = run.runFrames;
            TestKey(VK_ESCAPE, KeyAction::Press);
        }
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.RunWinMain(directory), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_GT(refusedNumber, 5);
    ASSERT_GT(lastNumber, refusedNumber);

    // The words of the first load of the same files.
    WriteBytes(mapPath, std::vector<uint8_t>(good.begin(), good.begin() + 1204));
    std::string failure;
    EXPECT_EQ(LoadScene(directory, ProgramFrameWidth, ProgramFrameHeight, &failure), nullptr);
    EXPECT_NE(failure.find("\"map.bin\""), std::string::npos) << failure;
    EXPECT_EQ(refusal, std::string(programName) + ": " + failure + "\n");
    ExpectSameFrame(refusedFrame, RenderReference(refusedNumber, 0, 0, {}));

    WriteBytes(mapPath, changed);
    ExpectSameFrame(last, RenderReference(lastNumber, 0, 0, {}, "picture", directory));
}

// A set swapped by moving the old folder aside before the new one is moved
// in: the program finds no folder at the path for that moment, watches the
// new one once it is there, and shows it.
TEST(ProgramReloadTest, FolderMovedAsideAndReplacedIsWatchedAgain) {
    const std::string directory = CopyOfDataSet("aside");
    const std::string replacement = CopyOfDataSet("aside-new");
    const std::string aside = directory + ".aside";
    ASSERT_EQ(std::system(("rm -rf " + Quoted(aside)).c_str()), 0);
    WriteBytes(replacement + "/palette.bin", ChangedFile("palette.bin"));
    ProgramRun run;
    std::atomic<bool> movedIn{false};
    std::thread mover;
    run.AfterFrame(5, [&] {
        mover = std::thread([&] {
            std::rename(directory.c_str(), aside.c_str());
            // Longer than the quiet time: the program looks for the folder
            // while none is there.
            std::this_thread::sleep_for(std::chrono::milliseconds(4 * DataQuietMilliseconds));
            std::rename(replacement.c_str(), directory.c_str());
            movedIn = true;
        });
    });
    // A second after the new folder is in, the run ends on the frame shown.
    ReloadClock::time_point seenMovedIn{};
    ShownFrame last;
    int64_t lastNumber = 0;
    run.EveryPass([&](int64_t) {
        if (lastNumber != 0 || !movedIn) return;
        const ReloadClock::time_point now = ReloadClock::now();
        if (seenMovedIn == ReloadClock::time_point{}) seenMovedIn = now;
        if (now - seenMovedIn < std::chrono::seconds(1)) return;
        last = run.lastRunFrame;
        lastNumber = run.runFrames;
        TestKey(VK_ESCAPE, KeyAction::Press);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.RunWinMain(directory), 0);
    if (mover.joinable()) mover.join();
    // At most the refusal of the reload that found no folder.
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    ASSERT_GT(lastNumber, 5);
    const ReferenceFrame after = RenderReference(lastNumber, 0, 0, {}, "picture", directory);
    EXPECT_FALSE(SameFrame(RenderReference(lastNumber, 0, 0, {}), after));
    ExpectSameFrame(last, after);
}

// F5 reloads before the next frame, without waiting for the directory to be
// quiet; in a paused scene too, whose frame is shown again at once on the new
// set, and which then resumes on it.
TEST(ProgramReloadTest, F5ReloadsBeforeTheNextFrame) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "running");
        const std::string directory = CopyOfDataSet("f5");
        ProgramRun run;
        ShownFrame pausedFrame;
        ShownFrame frame4;
        run.AfterFrame(3, [&] {
            WriteBytes(directory + "/tile.bin", ChangedFile("tile.bin"));
            PressAndRelease(paused ? VK_P : VK_F5);
        });
        // Paused: F5 in the first wait, P again in the second.
        run.EveryWait([&](int64_t wait) {
            if (wait == 2) pausedFrame = TestLastFrame();
            if (wait <= 2) PressAndRelease(wait == 1 ? VK_F5 : VK_P);
        });
        run.AfterFrame(4, [&] { frame4 = run.lastRunFrame; });
        PressEscapeAfter(run, 4);
        EXPECT_EQ(run.RunWinMain(directory), 0);
        EXPECT_EQ(run.runFrames, 5);
        ExpectSameFrame(frame4, RenderReference(4, 0, 0, {}, "picture", directory));
        if (paused) ExpectSameFrame(pausedFrame, RenderReference(3, 0, 0, {}, "picture", directory));
    }
}

// A save while another program has the focus ends the loop's wait: once the
// directory is quiet the frame shown is composed again on the new set, the
// loop waits again without turning, and frames go on from there once the
// focus is back.
TEST(ProgramReloadTest, SaveWhileInactiveIsShownAtOnce) {
    const std::string directory = CopyOfDataSet("inactive");
    ProgramRun run;
    run.AfterFrame(1, [] { TestMovePointer(ProgramRun::Window(), PointerWindowX, PointerWindowY); });
    run.AfterFrame(3, [] { TestFocus(ProgramRun::Window(), FocusChange::Lost); });
    ShownFrame inactiveFrame;
    int64_t passesAtSave = 0;
    int64_t passesWhileInactive = 0;
    run.EveryWait([&](int64_t wait) {
        if (wait == 1) {
            passesAtSave = run.passes;
            WriteBytes(directory + "/tile.bin", ChangedFile("tile.bin"));
        }
        // The reload's frame is shown before the wait after it.
        if (TestLastFrame().pixels != run.lastRunFrame.pixels && inactiveFrame.pixels.empty()) {
            inactiveFrame = TestLastFrame();
            passesWhileInactive = run.passes - passesAtSave;
            TestFocus(ProgramRun::Window(), FocusChange::Gained);
        }
    });
    // Should the frame never be shown, the wait would last for ever.
    std::atomic<bool> ended{false};
    std::thread watchdog([&] {
        const ReloadClock::time_point limit = ReloadClock::now() + std::chrono::seconds(5);
        while (!ended && ReloadClock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!ended) TestRequestQuit();
    });
    ShownFrame frame5;
    run.AfterFrame(5, [&] { frame5 = run.lastRunFrame; });
    PressEscapeAfter(run, 5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.RunWinMain(directory), 0);
    ended = true;
    watchdog.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_FALSE(inactiveFrame.pixels.empty()) << "the save was not shown while inactive";
    // The write's change, its settling and the reload: a few passes, no spin.
    EXPECT_LE(passesWhileInactive, 6);
    EXPECT_EQ(run.runFrames, 6);
    ExpectSameFrame(inactiveFrame, RenderReference(3, PointerX, PointerY, {}, "picture", directory));
    ExpectSameFrame(frame5, RenderReference(5, PointerX, PointerY, {}, "picture", directory));
}

// A smaller map moves the view inside its own arrow-key limits, one tile
// within its edge, and the arrows then stop there.
TEST(ProgramReloadTest, ViewIsClampedToASmallerMap) {
    const std::string directory = CopyOfDataSet("smaller");
    const std::vector<uint8_t> tiles = FileBytes(directory + "/tile.bin");
    const int32_t tileSize = 1 << tiles.at(0);
    ASSERT_EQ(tiles.at(0), tiles.at(1));
    constexpr int32_t Extra = 4;
    const int32_t limitX = (ProgramFrameWidth / tileSize + 1 + Extra) * tileSize - ProgramFrameWidth;
    const int32_t limitY = (ProgramFrameHeight / tileSize + 1 + Extra) * tileSize - ProgramFrameHeight;
    ProgramRun run;
    HoldKey(run, VK_RIGHT, 1, 30);
    HoldKey(run, VK_DOWN, 1, 30);
    int32_t viewBeforeX = 0;
    int32_t viewBeforeY = 0;
    run.AfterFrame(3, [&] {
        viewBeforeX = demoState.viewX;
        viewBeforeY = demoState.viewY;
        WriteBytes(directory + "/map.bin", SmallerMap(tileSize, Extra));
        PressAndRelease(VK_F5);
    });
    int32_t viewAfterX = 0;
    int32_t viewAfterY = 0;
    run.AfterFrame(3 + 1, [&] {
        viewAfterX = demoState.viewX;
        viewAfterY = demoState.viewY;
    });
    ShownFrame frame30;
    run.AfterFrame(30, [&] { frame30 = run.lastRunFrame; });
    PressEscapeAfter(run, 30);
    EXPECT_EQ(run.RunWinMain(directory), 0);
    EXPECT_GT(viewBeforeX, limitX);
    EXPECT_GT(viewBeforeY, limitY);
    // Frame 4 is the first on the new map, and its arrows push on the limit.
    EXPECT_EQ(viewAfterX, limitX);
    EXPECT_EQ(viewAfterY, limitY);
    // From its own start render's view reaches the same corner by frame 30.
    ExpectSameFrame(frame30, RenderReference(30, 0, 0, {"right@1-30", "down@1-30"}, "picture", directory));
}

}  // namespace
