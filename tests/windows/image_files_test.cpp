// The image writers of the Windows build, run under Wine by their probe
// (probe/image_files_probe.cpp): a PNG that reads back as the frame, a BMP
// that the programs' reader takes, a file replaced whole, a taken name
// refused with its reason, and no temporary left in the directory.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "tests/assets/png_read_back.h"
#include "tests/support/child_process.h"
#include "tests/windows/probe/probe_frame.h"

namespace {

namespace fs = std::filesystem;

// Bounds a hang; the first run in a fresh prefix sets the prefix up.
constexpr Milliseconds ProbeLimit(240000);

std::vector<std::string> WineEnvironment() {
    return ChildEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX", "WINEDEBUG",
                             "WINEDLLOVERRIDES", "WINEARCH"},
                            {"WINEPREFIX=" DEMO_WINE_PREFIX, "WINEDEBUG=-all",
                             "WINEDLLOVERRIDES=mscoree,mshtml="});
}

std::vector<uint8_t> FileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>());
}

TEST(WineImageFilesTest, FramesAreWrittenWholeReplacedAndKept) {
    char pattern[] = "/tmp/demo-wine-images-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path directory = pattern;
    // Wine's drive Z: is the root; the probe joins names with backslashes.
    std::string windowsDirectory = "Z:" + directory.string();
    std::replace(windowsDirectory.begin(), windowsDirectory.end(), '/', '\\');

    const CommandResult run =
        RunCommand({"wine", DEMO_IMAGE_FILES_PROBE, windowsDirectory}, WineEnvironment(), ProbeLimit);
    RunCommand({"wineserver", "-k"}, WineEnvironment(), Milliseconds(10000));
    RunCommand({"wineserver", "-w"}, WineEnvironment(), Milliseconds(10000));
    ASSERT_TRUE(run.finished) << "wine did not end";
    EXPECT_EQ(run.exitCode, 0);
    std::string output = run.output;
    output.erase(std::remove(output.begin(), output.end(), '\r'), output.end());
    EXPECT_EQ(output, "frame.png written\n"
                      "frame.png written\n"
                      "frame.bmp written\n"
                      "frame.png cannot write \"" + windowsDirectory + "\\frame.png\": File exists\n"
                      "new.png written\n");

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"frame.bmp", "frame.png", "new.png"}));

    const std::vector<uint8_t> palette = ProbePalette();
    const struct {
        const char* name;
        int seed;  // the frame the file must hold
    } pngs[] = {{"frame.png", 2}, {"new.png", 3}};
    for (const auto& png : pngs) {
        ReadBackPng read;
        EXPECT_EQ(ReadBack(FileBytes(directory / png.name), &read), "") << png.name;
        EXPECT_EQ(read.width, uint32_t{ProbeWidth}) << png.name;
        EXPECT_EQ(read.indices, ProbePixels(png.seed)) << png.name;
        EXPECT_EQ(read.palette, palette) << png.name;
    }
    std::string reason;
    Bitmap8* bitmap = LoadBitmap8((directory / "frame.bmp").c_str(), &reason);
    ASSERT_NE(bitmap, nullptr) << reason;
    EXPECT_EQ(std::vector<uint8_t>(bitmap->pixels, bitmap->pixels + ProbeWidth * ProbeHeight),
              ProbePixels(2));
    EXPECT_EQ(std::vector<uint8_t>(bitmap->palette, bitmap->palette + 768), palette);
    ReleaseBitmap8(bitmap);
    fs::remove_all(directory);
}

}  // namespace
