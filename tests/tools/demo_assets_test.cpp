// demo-assets make, check and render as a user runs them: exit statuses, the
// lines they print, and the files they write.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Get16;
using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;
using tool_test::WriteBytes;

// The order matters: check prints its lines in this order and the tests index them by position, so
// lines[0] is veltor.bmp, lines[1] korea.bmp, lines[4] tile.bin and lines[5] map.bin. A name added
// or moved here shifts those indices and the counts of 6 and 7 used below.
const char* const SceneFiles[] = {"veltor.bmp",  "korea.bmp", "rimbo.bin",
                                  "palette.bin", "tile.bin",  "map.bin"};

// The line a reader's rejection makes, with the reader given the file in the
// data directory as the tool gives it, so the reason's words are its own.
template <typename Reader>
std::string ReaderLine(const std::string& directory, const char* fileName, Reader reader) {
    // The reader fills this in when it rejects the file. The expected text comes from the reader
    // itself, so rewording a reason in the reader does not break these tests.
    std::string reason;
    const auto* loaded = reader((directory + "/" + fileName).c_str(), &reason);
    EXPECT_EQ(loaded, nullptr);
    return std::string("cannot load \"") + fileName + "\": " + reason;
}

// Shared steps for the tests that run the tool on a data directory. GoogleTest constructs a new
// fixture for each test, so damage one test does to its files is not carried into the next.
class DemoAssetsTest : public ::testing::Test {
protected:
    // Fills the fixture's directory by running the tool itself, and must come before a test reads
    // or damages a scene file. The ASSERTs leave this helper alone: after a failure here the
    // calling test still runs on.
    void MakeData() {
        const ToolRun made = RunTool("make " + data.path);
        ASSERT_EQ(made.status, 0) << made.err;
        // An empty result also stands for a file that could not be read, so this catches both a
        // missing file and one of zero bytes.
        for (const char* name : SceneFiles) ASSERT_FALSE(ReadBytes(data / name).empty()) << name;
    }
    // Runs check on the fixture's directory and returns its standard output split into lines. The
    // options are appended straight to the path, so they must begin with a space, as in " --size
    // 640x480". A wrong line count is recorded without stopping anything, because ASSERT cannot be
    // used in a function that returns a value; a test's own ASSERT on the size is what stops it
    // before it indexes.
    std::vector<std::string> CheckLines(int expectedStatus, const std::string& options = "") {
        const ToolRun checked = RunTool("check " + data.path + options);
        EXPECT_EQ(checked.status, expectedStatus) << checked.out << checked.err;
        const std::vector<std::string> lines = Lines(checked.out);
        EXPECT_EQ(lines.size(), 6u) << checked.out;
        return lines;
    }

    Scratch data;
};

TEST_F(DemoAssetsTest, MadeDataPassesCheckWithOneLinePerFile) {
    MakeData();
    const std::vector<std::string> lines = CheckLines(0);
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // rfind with position 0 can match nowhere but at the start, so this is a "starts with"
        // test.
        EXPECT_EQ(lines[i].rfind(std::string(SceneFiles[i]) + ": ", 0), 0u) << lines[i];
    }
    // The map's line agrees with the file.
    const std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    // map.bin begins with its width and height as 16-bit values at bytes 0 and 2. The cells follow
    // from byte 4, two bytes each, so cell i lies at 4 + 2 * i.
    const int32_t width = Get16(map, 0);
    const int32_t height = Get16(map, 2);
    // Each bound starts at the opposite end of the 16-bit range, so the first cell replaces both.
    int32_t smallest = INT16_MAX;
    int32_t largest = INT16_MIN;
    for (int32_t i = 0; i < width * height; ++i) {
        smallest = std::min(smallest, Get16(map, 4 + 2 * i));
        largest = std::max(largest, Get16(map, 4 + 2 * i));
    }
    // 16 × 16 tiles: the screen's tiles plus a margin of one each side.
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    // The first two bytes of tile.bin are the tile's width and height as powers of two: 4 means 1
    // << 4 = 16 pixels. The sizes in the line expected below hold for that tile alone, so a
    // different tile size must stop the test here. For example, a 640 × 480 screen is 40 × 30 such
    // tiles, and with the margin 42 × 32.
    ASSERT_EQ(tiles.at(0), 4);
    ASSERT_EQ(tiles.at(1), 4);
    EXPECT_EQ(lines[5], "map.bin: " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
                            " tiles, cells " + std::to_string(smallest) + " to " +
                            std::to_string(largest) +
                            ": fits demo-gdi (needs 32 \u00d7 19); fits demo-ddraw (needs 42 "
                            "\u00d7 32)");
    // The tile count is the 16-bit value at byte 2 of tile.bin, just after the two size bytes.
    EXPECT_EQ(lines[4].rfind("tile.bin: " + std::to_string(Get16(ReadBytes(data / "tile.bin"), 2)) +
                                 " tiles of ",
                             0),
              0u)
        << lines[4];
}

TEST_F(DemoAssetsTest, MakeIsDeterministic) {
    MakeData();
    // A second directory gets its own complete run, so bytes that depended on the time, the path
    // or chance would show up as a difference. The stamp is not among the files compared.
    Scratch again;
    ASSERT_EQ(RunTool("make " + again.path).status, 0);
    for (const char* name : SceneFiles)
        EXPECT_EQ(ReadBytes(data / name), ReadBytes(again / name)) << name;
}

// 64-bit FNV-1a, as the stamp's layout names it.
uint64_t Fnv1a(const std::vector<uint8_t>& bytes) {
    // The offset basis is also the hash of an empty file. Each byte is XORed in before the
    // multiplication, which is what separates FNV-1a from FNV-1, and the unsigned product wraps
    // modulo 2^64 as the hash requires.
    uint64_t hash = 0xcbf29ce484222325u;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

// Builds the line the stamp must hold for a file with these bytes: name, size in decimal and hash,
// separated by single spaces. The tests use it both to check a stamp and to forge one.
std::string StampLine(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Sixteen hex digits and the terminating zero.
    char digest[17];
    // The padding keeps leading zeros, so the digest has 16 digits whatever its value. The cast
    // matches %llx on platforms where uint64_t is unsigned long.
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(Fnv1a(bytes)));
    return name + " " + std::to_string(bytes.size()) + " " + digest;
}

TEST_F(DemoAssetsTest, MakeStampsWhatItWrote) {
    MakeData();
    const std::vector<std::string> stamp =
        Lines(ReadFile(data / ".made-by-demo-assets"));
    // One heading line and one line for each of the six scene files.
    ASSERT_EQ(stamp.size(), 7u);
    EXPECT_EQ(stamp[0], "demo-assets make");
    for (const char* name : SceneFiles) {
        // The line is searched for anywhere in the stamp, so the order of the files there is left
        // open.
        EXPECT_NE(std::find(stamp.begin(), stamp.end(), StampLine(name, ReadBytes(data / name))),
                  stamp.end())
            << name;
    }
}

TEST_F(DemoAssetsTest, MakeReplacesOnlyItsOwnFilesUnlessForced) {
    MakeData();
    const std::vector<uint8_t> made = ReadBytes(data / "map.bin");
    std::vector<uint8_t> edited = made;
    // Byte 10 is the low byte of cell 3 (4 + 2 * 3), so the cell's value changes by one while the
    // file keeps its length. The stamp's size still fits the edited file, and the hash alone tells
    // the two apart.
    edited[10] ^= 1;
    const std::vector<uint8_t> emblem = {'B', 'M', 1};

    // A user's edits: nothing is written, and the line names each file.
    WriteBytes(data / "map.bin", edited);
    WriteBytes(data / "korea.bmp", emblem);
    ToolRun run = RunTool("make " + data.path);
    EXPECT_EQ(run.status, 1);
    // The names are expected with map.bin first, which is not the order of SceneFiles.
    EXPECT_EQ(run.err, "demo-assets: map.bin, korea.bmp in \"" + data.path +
                           "\" differ from the default set and were not made by demo-assets make; "
                           "nothing written (--force replaces them)\n");
    // Both edits must survive, which shows that the refusal comes before the first write and not
    // at the file that caused it.
    EXPECT_EQ(ReadBytes(data / "map.bin"), edited);
    EXPECT_EQ(ReadBytes(data / "korea.bmp"), emblem);

    // Without a stamp, a set that is the default one already passes.
    ASSERT_EQ(RunTool("make --force " + data.path).status, 0);
    EXPECT_EQ(ReadBytes(data / "map.bin"), made);
    ASSERT_EQ(std::remove((data / ".made-by-demo-assets").c_str()), 0);
    // This run must also write the stamp again: the steps below read it back and look for
    // map.bin's line in it.
    EXPECT_EQ(RunTool("make " + data.path).status, 0);

    // A file as an earlier make left it (its stamp says so) is make's to replace;
    // the same file without that stamp line is a user's.
    WriteBytes(data / "map.bin", edited);
    const std::string stampPath = data / ".made-by-demo-assets";
    std::string stamp = ReadFile(stampPath);
    const std::string madeLine = StampLine("map.bin", made);
    ASSERT_NE(stamp.find(madeLine), std::string::npos) << stamp;
    // Forges the stamp of an earlier make whose map.bin had the edited bytes. File and stamp now
    // agree with each other but not with the default set, which is the case make may overwrite.
    stamp.replace(stamp.find(madeLine), madeLine.size(), StampLine("map.bin", edited));
    const std::string earlierStamp = stamp;
    WriteBytes(stampPath, std::vector<uint8_t>(stamp.begin(), stamp.end()));
    run = RunTool("make " + data.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(data / "map.bin"), made);

    // Puts the edited map back, since the run above replaced it, and pairs it with a copy of the
    // forged stamp that is wrong in one character.
    WriteBytes(data / "map.bin", edited);
    std::string wrong = earlierStamp;
    // "map.bin " is 8 characters long, so offset 9 is the second digit of the size. Flipping the
    // lowest bit of an ASCII digit gives another digit ('4' becomes '5', '9' becomes '8'), so the
    // line stays well formed. The hash still matches the file, so a make that compared hashes
    // alone would overwrite the edit.
    wrong[wrong.find("map.bin ") + 9] ^= 1;  // a size one digit off
    WriteBytes(stampPath, std::vector<uint8_t>(wrong.begin(), wrong.end()));
    EXPECT_EQ(RunTool("make " + data.path).status, 1);
    EXPECT_EQ(ReadBytes(data / "map.bin"), edited);
}

TEST_F(DemoAssetsTest, CheckPrintsTheProgramsLineForEachRejectedFile) {
    MakeData();
    std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const int32_t tileCount = Get16(tiles, 2);
    const int32_t width = Get16(map, 0);

    // A cell naming the tile one past the set's last.
    std::vector<uint8_t> badCell = map;
    // Cells are stored row by row after the 4-byte header, so column 7 of row 2 is cell 2 * width
    // + 7. In a map 64 wide that is cell 135, at byte 274.
    const size_t cell = 4 + 2 * static_cast<size_t>(2 * width + 7);  // (7, 2)
    // Tiles are numbered from 0, so the count itself is the first number that names no tile. It is
    // stored low byte first.
    badCell[cell] = static_cast<uint8_t>(tileCount);
    badCell[cell + 1] = static_cast<uint8_t>(tileCount >> 8);
    WriteBytes(data / "map.bin", badCell);
    EXPECT_EQ(CheckLines(1)[5], "cannot load \"map.bin\": map cell (7, 2) names tile " +
                                    std::to_string(tileCount) + "; tile.bin has " +
                                    std::to_string(tileCount) + " tiles");

    // A map too small for a screen asked for: the line a program of that
    // screen prints.
    const int32_t tileWidth = 1 << tiles[0];
    const int32_t tileHeight = 1 << tiles[1];
    // A complete map of 3 × 2 cells, all naming tile 0: 4 bytes of header and 6 cells of 2 bytes.
    // With nothing else wrong in it, its size is the one reason left to reject it.
    WriteBytes(data / "map.bin", {3, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Adding the tile size less one before dividing rounds up, so a partly covered tile counts as
    // a whole one; the 2 is the margin on both sides. With 16-pixel tiles, 640 gives 655 / 16 =
    // 40, plus 2 is 42, and 480 gives 495 / 16 = 30, plus 2 is 32.
    EXPECT_EQ(CheckLines(1, " --size 640x480")[5],
              "cannot load \"map.bin\": map is 3 \u00d7 2 tiles; a 640 \u00d7 480 screen needs at "
              "least " +
                  std::to_string((640 + tileWidth - 1) / tileWidth + 2) + " \u00d7 " +
                  std::to_string((480 + tileHeight - 1) / tileHeight + 2));

    // A file the reader rejects, and the others still reported.
    map.resize(map.size() / 2);
    // The header still promises the full number of cells, but half the bytes are gone.
    WriteBytes(data / "map.bin", map);
    std::vector<std::string> lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], ReaderLine(data.path, "map.bin", LoadTileMap));
    EXPECT_EQ(lines[0].rfind("veltor.bmp: ", 0), 0u);

    // A missing tile set; the map is still described, unchecked.
    ASSERT_EQ(RunTool("make --force " + data.path).status, 0);
    ASSERT_EQ(std::remove((data / "tile.bin").c_str()), 0);
    lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], ReaderLine(data.path, "tile.bin", LoadTileSet));
    // The map itself is intact, so its line is a description; the exit status of 1 comes from the
    // missing tile set.
    EXPECT_EQ(lines[5].rfind("map.bin: ", 0), 0u);
    EXPECT_NE(lines[5].find("not checked against tile.bin"), std::string::npos) << lines[5];

    // A bitmap that is no BMP.
    WriteBytes(data / "korea.bmp", {'P', 'K', 3, 4});
    lines = CheckLines(1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], ReaderLine(data.path, "korea.bmp", [](const char* f, std::string* r) {
                  return LoadBitmap8(f, r);
              }));
}

TEST_F(DemoAssetsTest, RenderWritesTheImageRelativeToWhereItRuns) {
    MakeData();
    Scratch here;
    // The second argument is the directory the tool runs in. OUT is given as a bare name, so where
    // the file lands depends on what the tool resolves it against.
    const ToolRun run = RunTool("render " + data.path + " frame.bmp --frames 3", here.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty());
    EXPECT_FALSE(ReadBytes(here / "frame.bmp").empty());
    // An OUT resolved against the data directory would have put the image here.
    EXPECT_TRUE(ReadBytes(data / "frame.bmp").empty());
    const tool_test::Picture picture = tool_test::ParseBmp8(ReadBytes(here / "frame.bmp"));
    // With no --size given, the frame has the default size of 640 × 480.
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
}

TEST_F(DemoAssetsTest, RenderFailuresEndWithOneLine) {
    MakeData();
    Scratch empty;
    Scratch out;
    const std::vector<uint8_t> map = ReadBytes(data / "map.bin");
    const std::vector<uint8_t> tiles = ReadBytes(data / "tile.bin");
    const int32_t mapWidth = Get16(map, 0);
    const int32_t mapHeight = Get16(map, 2);
    // Shifting by the width exponent turns tiles into pixels: 64 tiles of 16 pixels would be 64 <<
    // 4 = 1024.
    const int32_t mapPixelWidth = mapWidth << tiles.at(0);
    const int32_t tileHeight = 1 << tiles.at(1);
    struct Case {
        std::string arguments;
        int status;
        std::string line;  // all of standard error
    };
    // The expected lines are computed while this array is built, before the tool runs, so `empty`
    // must already be as the cases need it: the reader is called on its missing veltor.bmp right
    // here. That file's line is the one expected for an empty directory because it is the first
    // one render reports.
    const Case cases[] = {
        {"render " + (empty / "none") + " " + (out / "a.bmp"), 1,
         "demo-assets: cannot enter \"" + (empty / "none") + "\": No such file or directory"},
        {"render " + empty.path + " " + (out / "a.bmp"), 1,
         "demo-assets: " +
             ReaderLine(empty.path, "veltor.bmp",
                        [](const char* f, std::string* r) { return LoadBitmap8(f, r); })},
        {"render " + data.path + " " + (out / "a.bmp") + " --frames 5 --hold escape@3-3", 1,
         "demo-assets: escape ends the scene at frame 3, before frame 5"},
        // A screen as wide as the whole map leaves no margin for the view.
        {"render " + data.path + " " + (out / "a.bmp") + " --size " +
             std::to_string(mapPixelWidth) + "x100",
         1,
         "demo-assets: cannot load \"map.bin\": map is " + std::to_string(mapWidth) + " \u00d7 " +
             std::to_string(mapHeight) + " tiles; a " + std::to_string(mapPixelWidth) +
             " \u00d7 100 screen needs at least " + std::to_string(mapWidth + 2) + " \u00d7 " +
             std::to_string((100 + tileHeight - 1) / tileHeight + 2)},
        {"render " + data.path + " " + (empty / "none/a.bmp"), 1,
         "demo-assets: cannot write \"" + (empty / "none/a.bmp") + "\": No such file or directory"},
        // The output is tried before the first frame: escape at frame 1 would
        // otherwise be the reason given.
        {"render " + data.path + " " + (empty / "none/a.png") + " --frames 5 --hold escape@1-1", 1,
         "demo-assets: cannot write \"" + (empty / "none/a.png") + "\": No such file or directory"},
        {"render " + data.path + " " + out.path + "/dir.png --frames 5 --hold escape@1-1", 1,
         "demo-assets: cannot write \"" + out.path + "/dir.png\": Is a directory"},
    };
    // Has to exist before the loop, so that the last case finds a directory where its output file
    // should go.
    ASSERT_EQ(mkdir((out / "dir.png").c_str(), 0755), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.status, c.status);
        const std::vector<std::string> lines = Lines(run.err);
        // A failed run must print its reason and nothing else: no usage text, and no second
        // message from a later step.
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0], c.line);
    }
    // The frame in which escape is seen is still presented.
    EXPECT_EQ(
        RunTool("render " + data.path + " " + (out / "b.bmp") + " --frames 3 --hold escape@3-3")
            .status,
        0);
}

// One run of the tool with its own accounting: status, standard error and
// the peak resident memory of that process alone.
struct MeasuredRun {
    // Stays -1 when the tool could not be started or was ended by a signal, so it cannot be
    // mistaken for an exit status.
    int status = -1;
    std::string err;
    long peakKilobytes = 0;
};

// Runs the tool through fork and wait4 instead of RunTool, because the memory figure is needed for
// this one process. The arguments are taken by value: the program's path is put in front, and argv
// points into these strings until the exec.
MeasuredRun RunMeasured(std::vector<std::string> arguments) {
    Scratch streams;
    const std::string errPath = streams / "err";
    arguments.insert(arguments.begin(), DEMO_ASSETS);
    // The pointers are collected after the insert above, which may move the strings. execv needs
    // the closing null pointer to find the end of the list.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    MeasuredRun run;
    const pid_t child = fork();
    if (child == 0) {
        // The child sends standard error to a file for the parent to read and discards standard
        // output.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int out = open("/dev/null", O_WRONLY);
        // _exit skips the exit handlers and stdio buffers copied from the test process, which
        // would otherwise run or be flushed twice. Status 126 means the redirection failed, and
        // 127 below that the exec did, since execv returns only on failure.
        if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // A failed fork is tested first, because wait4 with -1 would wait for any child. wait4 reports
    // the usage of the child it reaps, whereas RUSAGE_CHILDREN would give the largest peak among
    // all children waited for so far.
    if (child < 0 || wait4(child, &status, 0, &usage) != child) {
        ADD_FAILURE() << "cannot run " << DEMO_ASSETS;
        return run;
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(errPath);
    // Linux gives this peak in kilobytes, the unit the limits below are written in.
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// A frame whose ring the tiles cannot serve is refused with the load's line
// before its screen is made: the run stays far below the frame's own bytes
// (1 GB and 256 MB here). Just above the limit the sizes are told in bytes,
// where megabytes would read alike. A file the load reads before the tiles
// still gives its own line first, as the load would.
TEST_F(DemoAssetsTest, RenderRefusesAFrameTooLargeForTheRingBeforeMakingIt) {
    MakeData();
    Scratch out;
    // Ring and tail over 16 x 16 tiles: (ceil(W / 16) + 1) x 16 by
    // (ceil(H / 16) + 1) x 16 + 1 bytes.
    ASSERT_EQ(ReadBytes(data / "tile.bin").at(0), 4);
    ASSERT_EQ(ReadBytes(data / "tile.bin").at(1), 4);
    const std::string ring = "demo-assets: cannot build the scroller: tiles of 16 \u00d7 16 pixels "
                             "need a ring of ";
    // 32767 / 16 rounds up to 2048; one more tile makes 2049, and 2049 * 16 = 32784. 16368 is
    // exactly 1023 tiles, so its ring is 1024 * 16 = 16384 a side. That square alone is
    // 268,435,456 bytes, exactly the limit, and the extra row of 16384 bytes is what takes it
    // over.
    const struct {
        const char* size;
        std::string line;
    } cases[] = {
        // 32784 x 32785 = 1,074,823,440 bytes.
        {"32767x32767", ring + "1.0 GB, above the limit of 256 MB"},
        // 16384 x 16385 = 268,451,840 bytes, 16,384 above the limit.
        {"16368x16368", ring + "268451840 bytes, above the limit of 268435456 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const MeasuredRun run = RunMeasured({"render", data.path, out / "a.bmp", "--size", c.size});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.line + "\n");
        // 200 MB lies below the smaller frame, 16368 × 16368 or about 256 MB at a byte per pixel,
        // so a run that had filled its screen in either case would exceed it.
        EXPECT_LT(run.peakKilobytes, 200 * 1024);
    }
    // Half a sprite file is rejected by its reader. The size asked for is still too large for the
    // ring, so two reasons to fail compete and the sprite's must win.
    std::vector<uint8_t> sprite = ReadBytes(data / "veltor.bmp");
    sprite.resize(sprite.size() / 2);
    WriteBytes(data / "veltor.bmp", sprite);
    const MeasuredRun run =
        RunMeasured({"render", data.path, out / "a.bmp", "--size", "32767x32767"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "demo-assets: " +
                           ReaderLine(data.path, "veltor.bmp",
                                      [](const char* f, std::string* r) { return LoadBitmap8(f, r); }) +
                           "\n");
    EXPECT_LT(run.peakKilobytes, 200 * 1024);
    // ls -A also lists names that begin with a dot, so a leftover temporary counts as well as a
    // finished image. The command exits with 0 when the listing is empty.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + out.path + "')\"").c_str()), 0)
        << "a refused render left a file";
}

TEST_F(DemoAssetsTest, BadArgumentsSayWhatIsWrongThenPrintUsage) {
    // x.bmp is an acceptable OUT, so in the cases built on this prefix the option that follows is
    // the one thing wrong. /tmp need not hold a data set, because arguments are judged before
    // files are loaded.
    const std::string render = "render /tmp x.bmp ";
    struct Case {
        std::string arguments;
        std::string line;  // the first line on standard error; empty: the usage at once
    };
    // A case must get past the checks that come before the one it aims at. That is why the
    // reversed range 5-2 and the range 0-2 use x.gif: with x.bmp a range is refused for the file
    // type, as 2-5 shows.
    const Case cases[] = {
        {"", ""},
        {"paint /tmp", "demo-assets: unknown command \"paint\""},
        {"make", "demo-assets: make needs DIR"},
        {"make a b", "demo-assets: make takes one DIR"},
        {"make a --bogus", "demo-assets: unknown option --bogus"},
        {"check", "demo-assets: check needs DIR"},
        {"check a b", "demo-assets: check takes one DIR"},
        {"check /tmp --bogus", "demo-assets: unknown option --bogus"},
        {"check /tmp --size 640x0", "demo-assets: --size sides are 1 to 32767, not \"640x0\""},
        {"check /tmp --size", "demo-assets: --size needs a value"},
        {"render /tmp", "demo-assets: render needs DIR and OUT"},
        {"render /tmp x.jpg", "demo-assets: OUT must end in .png, .bmp or .gif, not \"x.jpg\""},
        {"render /tmp x", "demo-assets: OUT must end in .png, .bmp or .gif, not \"x\""},
        {render + "--size 0x10", "demo-assets: --size sides are 1 to 32767, not \"0x10\""},
        {render + "--size 32768x10", "demo-assets: --size sides are 1 to 32767, not \"32768x10\""},
        {render + "--size 640", "demo-assets: --size is WxH, not \"640\""},
        {render + "--frames 0", "demo-assets: --frames is 1 to 10000000, not \"0\""},
        {render + "--frames 1e3", "demo-assets: --frames is a whole number, not \"1e3\""},
        {render + "--mouse -1,0", "demo-assets: --mouse coordinates are 0 to 65535, not \"-1,0\""},
        {render + "--mouse 65536,0",
         "demo-assets: --mouse coordinates are 0 to 65535, not \"65536,0\""},
        {render + "--hold jump@1-2",
         "demo-assets: --hold keys are left, right, up, down and escape, not \"jump\""},
        {render + "--hold left@5-3", "demo-assets: --hold \"left@5-3\" ends before it starts"},
        {render + "--hold left@0-3", "demo-assets: --hold frames are 1 to 10000000, not \"0-3\""},
        {render + "--hold left", "demo-assets: --hold is KEY@FROM-TO, not \"left\""},
        {render + "--colour red", "demo-assets: unknown option --colour"},
        {render + "--bogus", "demo-assets: unknown option --bogus"},
        {render + "--frames", "demo-assets: --frames needs a value"},
        {render + "--frames 2-5", "demo-assets: --frames A-B writes an animation: OUT must end in .gif"},
        {"render /tmp x.gif --frames 5-2", "demo-assets: --frames \"5-2\" ends before it starts"},
        {"render /tmp x.gif --frames 0-2", "demo-assets: --frames A and B are 1 to 10000000, not \"0-2\""},
        {render + "--view heat",
         "demo-assets: --view is picture, spans, priority, writes or ring, not \"heat\""},
        {render + "--view", "demo-assets: --view needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunTool(c.arguments);
        // Status 2 marks a wrong command line, as distinct from the 1 of a run that was understood
        // but failed.
        EXPECT_EQ(run.status, 2);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_GE(lines.size(), 2u) << run.err;
        // The usage starts on the second line when a complaint precedes it, and on the first when
        // the tool is run without arguments.
        size_t usageAt = 0;
        if (!c.line.empty()) {
            EXPECT_EQ(lines[0], c.line);
            usageAt = 1;
        }
        EXPECT_EQ(lines[usageAt].rfind("usage: demo-assets ", 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(DemoAssetsTest, HelpPrintsTheUsageAndSucceeds) {
    // Each entry pairs a command line with the commands whose usage must appear. The last one has
    // a bad OUT and an unknown option before --help, and must still print help instead of either
    // complaint.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"--help", {"make", "check", "render"}},
        {"-h", {"make", "check", "render"}},
        {"make --help", {"make"}},
        {"check /tmp --help", {"check"}},
        {"render --help", {"render"}},
        {"render /tmp x.jpg --bogus --help", {"render"}},
    };
    for (const auto& [arguments, commands] : cases) {
        SCOPED_TRACE(arguments);
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 0);
        // Help that was asked for goes to standard output, while the usage after an error goes to
        // standard error.
        EXPECT_TRUE(run.err.empty()) << run.err;
        for (const std::string& command : commands) {
            // The space after the command makes the whole word match, not the start of a longer
            // one.
            EXPECT_NE(run.out.find("usage: demo-assets " + command + " "), std::string::npos)
                << run.out;
        }
    }
}

// Every key the usage names is one that --hold takes.
TEST_F(DemoAssetsTest, TheUsageListsTheKeysThatHoldTakes) {
    MakeData();
    const std::string usage = RunTool("render --help").out;
    Scratch out;
    for (const char* key : {"left", "right", "up", "down", "escape"}) {
        SCOPED_TRACE(key);
        // The leading space requires the key to begin a word, so letters inside another word do
        // not count.
        EXPECT_NE(usage.find(std::string(" ") + key), std::string::npos) << usage;
        // No --frames is given, so the run must finish at its first frame for escape@1-1 to
        // succeed: escape ends the scene at the frame it is seen in, and a longer run would end
        // with status 1.
        const ToolRun run = RunTool("render " + data.path + " " + (out / "a.bmp") + " --hold " +
                                    key + "@1-1");
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

}  // namespace

// A key held from frame 1 to frame 1 moves the first frame's view by exactly
// one step (3 pixels): the frames --hold counts are the ones --frames counts.
// Rows 200 to 399, columns 0 to 499 of the default scene's first frame show
// the map alone.
TEST_F(DemoAssetsTest, AHoldOfFrameOneMovesTheFirstFrameOneStep) {
    MakeData();
    Scratch out;
    ASSERT_EQ(RunTool("render " + data.path + " " + (out / "still.bmp") + " --frames 1").status, 0);
    // Same data, frame and size as the run above; the held key is the one difference between the
    // two images.
    ASSERT_EQ(RunTool("render " + data.path + " " + (out / "right.bmp") +
                      " --frames 1 --hold right@1-1")
                  .status,
              0);
    const tool_test::Picture still = tool_test::ParseBmp8(ReadBytes(out / "still.bmp"));
    const tool_test::Picture right = tool_test::ParseBmp8(ReadBytes(out / "right.bmp"));
    ASSERT_EQ(still.width, 640);
    ASSERT_EQ(right.width, 640);
    // Counting the mismatches lets a failure show whether a few pixels or the whole area are off.
    int64_t differing = 0;
    for (int32_t y = 200; y < 400; ++y) {
        // When the view moves right by 3, the map pixel seen at x + 3 before is seen at x now. The
        // largest column read is 499 + 3 = 502, inside the 640 asserted above.
        for (int32_t x = 0; x < 500; ++x) differing += right.At(x, y) != still.At(x + 3, y);
    }
    EXPECT_EQ(differing, 0);
    // Guards against a match that proves nothing: if the hold had no effect and the compared area
    // were uniform, the count above would be 0 as well.
    EXPECT_NE(right.pixels, still.pixels);
}
