// Running out of memory in the built programs and the tool: a data set whose
// map needs a 32 MB block, run under a heap that refuses blocks above 16 MiB
// (AddressSanitizer's allocation limit), ends each of them with status 1 and a
// last line that names the program, the file being loaded and the block. Plain
// builds are scanned under address-space limits by scripts/scan_address_space.sh
// instead, since only the sanitizer can refuse one large block and no other.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

#if defined(__SANITIZE_ADDRESS__)
#define OUT_OF_MEMORY_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OUT_OF_MEMORY_TEST_HAS_ASAN 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

constexpr int32_t MapSide = 4096;  // 4096 x 4096 cells of 2 bytes: 32 MiB
constexpr int64_t CellBytes = int64_t{2} * MapSide * MapSide;

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string LastLine(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

class OutOfMemoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/demo-out-of-memory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const CommandResult make = RunCommand({DEMO_ASSETS, "make", root + "/data"},
                                              ChildEnvironment({}, {}), Milliseconds(60000));
        ASSERT_TRUE(make.finished && make.exitCode == 0);
        // A valid map, every cell tile 0, far larger than the heap will give.
        std::ofstream map(root + "/data/map.bin", std::ios::binary | std::ios::trunc);
        const char header[4] = {0x00, 0x10, 0x00, 0x10};
        map.write(header, sizeof header);
        const std::vector<char> row(2 * MapSide, 0);
        for (int32_t r = 0; r < MapSide; ++r) map.write(row.data(), std::streamsize(row.size()));
        ASSERT_TRUE(bool(map));
    }

    static void TearDownTestSuite() {
        std::error_code ignored;
        if (!root.empty()) fs::remove_all(root, ignored);
    }

    struct Run {
        bool ended = false;
        std::string status;
        bool exitedWithOne = false;
        std::string out;
        std::string err;
    };

    static Run RunUnderHeapLimit(const std::vector<std::string>& arguments) {
        LaunchOptions options;
        options.arguments = arguments;
        // Leaks are not the point: the program stops with its assets still held.
        options.environment = ChildEnvironment(
            {"ASAN_OPTIONS", "SDL_VIDEODRIVER", "SDL_RENDER_VSYNC"},
            {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=16:detect_leaks=0",
             "SDL_VIDEODRIVER=dummy", "SDL_RENDER_VSYNC=0"});
        options.workingDirectory = root + "/data";
        options.outputFile = root + "/out";
        options.errorFile = root + "/err";
        Child child = StartChild(options);
        Run run;
        run.ended = WaitForExit(child, Milliseconds(20000));
        if (!run.ended) KillGroup(child);
        run.status = DescribeStatus(child);
        run.exitedWithOne = ExitedWith(child, 1);
        run.out = ReadWhole(options.outputFile);
        run.err = ReadWhole(options.errorFile);
        return run;
    }

    static std::string root;
};

std::string OutOfMemoryTest::root;

TEST_F(OutOfMemoryTest, EachProgramEndsWithItsNameTheFileAndTheBlock) {
#ifndef OUT_OF_MEMORY_TEST_HAS_ASAN
    GTEST_SKIP() << "needs AddressSanitizer's allocation limit (scripts/scan_address_space.sh "
                    "covers plain builds)";
#endif
    const struct {
        const char* program;  // as the line names it
        std::vector<std::string> arguments;
    } cases[] = {
        {"demo-gdi", {DEMO_GDI}},
        {"demo-ddraw", {DEMO_DDRAW}},
        {"demo-assets", {DEMO_ASSETS, "check", "."}},
        {"demo-assets", {DEMO_ASSETS, "render", ".", root + "/frame.png"}},
        {"demo-assets", {DEMO_ASSETS, "render", ".", root + "/frames.gif", "--frames", "1-3"}},
    };
    const std::regex line(
        "(demo-[a-z]+): out of memory while loading \"map\\.bin\": no block of ([0-9]+) bytes");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
        const Run run = RunUnderHeapLimit(c.arguments);
        ASSERT_TRUE(run.ended) << run.status;
        EXPECT_TRUE(run.exitedWithOne) << run.status << "\n" << run.err;
        std::smatch parts;
        const std::string last = LastLine(run.err);
        ASSERT_TRUE(std::regex_match(last, parts, line)) << run.err;
        EXPECT_EQ(parts[1].str(), c.program);
        // The block holds the cells and the map's records besides.
        EXPECT_GT(std::stoll(parts[2].str()), CellBytes);
        EXPECT_LT(std::stoll(parts[2].str()), CellBytes + 65536);
        // Nothing of an output the tool had open: no image, no temporary.
        std::vector<std::string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(root))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"data", "err", "out"}));
    }
}

}  // namespace
