// demo-assets render --view, --stats and GIF animations, read back with
// readers that are not the tool's: our BMP reader and giflib's decoder.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Lines;
using tool_test::ParseBmp8;
using tool_test::Picture;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;

constexpr int32_t Width = 480;
constexpr int32_t Height = 272;

// The frame driver's priorities: map, plain sprite, the block's seven
// columns, raw frame, mirrored sprite, corner sprite.
const std::set<int32_t> ScenePriorities = {0, 1, 47, 48, 49, 50, 51, 52, 53, 100, 127};

class RenderViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ToolRun made = RunTool("make " + data.path);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    // The scene at 480 x 272, the pointer at its centre, the view scrolling
    // right, so that tiles stream in.
    ToolRun Render(const std::string& out, const std::string& options) {
        return RunTool("render " + data.path + " " + (here / out) + " --size 480x272 " +
                       "--mouse 240,136 --hold right@1-100 " + options);
    }
    Picture Bmp(const std::string& name) { return ParseBmp8(ReadBytes(here / name)); }

    Scratch data;
    Scratch here;
};

TEST_F(RenderViewsTest, PriorityViewIndicesArePrioritiesPlus128) {
    const ToolRun run = Render("priority.bmp", "--frames 12 --view priority");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = Bmp("priority.bmp");
    ASSERT_EQ(picture.width, Width);
    ASSERT_EQ(picture.height, Height);
    std::set<int32_t> shown;
    for (uint8_t index : picture.pixels) shown.insert(index - 128);
    for (int32_t priority : shown)
        EXPECT_EQ(ScenePriorities.count(priority), 1u) << "priority " << priority;
    // The map, the block and the corner sprite are always in sight.
    EXPECT_EQ(shown.count(0), 1u);
    EXPECT_EQ(shown.count(47), 1u);
    EXPECT_EQ(shown.count(127), 1u);
    // Priority 127 is the corner sprite's alone: it shows nowhere else.
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            if (picture.At(x, y) == 255) {
                ASSERT_GE(x, Width / 2) << y;
                ASSERT_GE(y, Height / 2) << x;
            }
}

TEST_F(RenderViewsTest, WritesViewShowsOneWriteEverywhereBesideThePaintersOverdraw) {
    const ToolRun run = Render("writes.bmp", "--frames 12 --view writes --stats");
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture picture = Bmp("writes.bmp");
    ASSERT_EQ(picture.width, 2 * Width);
    ASSERT_EQ(picture.height, Height);
    int64_t painter = 0;
    int32_t mostPainted = 0;
    for (int32_t y = 0; y < Height; ++y) {
        for (int32_t x = 0; x < Width; ++x) {
            ASSERT_EQ(picture.At(x, y), 1) << "ResolveRows at " << x << ", " << y;
            const int32_t painted = picture.At(Width + x, y);
            ASSERT_GE(painted, 1) << "the painter at " << x << ", " << y;
            painter += painted;
            mostPainted = std::max(mostPainted, painted);
        }
    }
    // Sprites over the map over the map's row: the raw frame under the block.
    EXPECT_GE(mostPainted, 3);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind("frame 12: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("written " + std::to_string(Width * Height) + ","), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("painter " + std::to_string(painter) + ","), std::string::npos)
        << lines[0];
}

TEST_F(RenderViewsTest, StatsPrintALinePerFrameWrittenAndCountTheTilesStreamed) {
    const ToolRun run = Render("anim.gif", "--frames 3-8 --stats");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    // 3 pixels a frame across 16-pixel tiles: some frames stream a column of
    // tiles (one more than the 17 rows the screen needs), the others none.
    int32_t streaming = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("frame " + std::to_string(3 + i) + ": ", 0), 0u) << lines[i];
        if (lines[i].find("tiles streamed 18") != std::string::npos) ++streaming;
        else EXPECT_NE(lines[i].find("tiles streamed 0"), std::string::npos) << lines[i];
    }
    EXPECT_GE(streaming, 1);
}

// Composes a decoded GIF's frames as a viewer does (each drawn over the one
// before, its transparent index left out) into RGB pictures.
std::vector<std::vector<uint8_t>> ComposedFrames(const std::string& path, int32_t* width,
                                                 int32_t* height) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (gif == nullptr) return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    *width = gif->SWidth;
    *height = gif->SHeight;
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> canvas(static_cast<size_t>(gif->SWidth) * gif->SHeight * 3, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* map =
            image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                if (index == control.TransparentColor) continue;
                uint8_t* rgb = &canvas[(static_cast<size_t>(d.Top + y) * gif->SWidth + d.Left + x) * 3];
                rgb[0] = map->Colors[index].Red;
                rgb[1] = map->Colors[index].Green;
                rgb[2] = map->Colors[index].Blue;
            }
        }
        frames.push_back(canvas);
    }
    DGifCloseFile(gif, &error);
    return frames;
}

std::vector<uint8_t> RgbOf(const Picture& picture) {
    std::vector<uint8_t> rgb;
    for (uint8_t index : picture.pixels)
        for (int c = 0; c < 3; ++c) rgb.push_back(picture.palette.at(3 * index + c));
    return rgb;
}

TEST_F(RenderViewsTest, GifHoldsFramesAToBAsTheImagesOfThoseFramesShowThem) {
    struct Case {
        const char* view;
        int32_t width;
        int32_t height;
    };
    // The ring of a 480 x 272 screen over 16 x 16 tiles: 31 x 18 tiles.
    const Case cases[] = {{"picture", Width, Height}, {"writes", 2 * Width, Height},
                          {"ring", 31 * 16, 18 * 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        const std::string view = std::string(" --view ") + c.view;
        ASSERT_EQ(Render("anim.gif", "--frames 4-9" + view).status, 0);
        int32_t width = 0;
        int32_t height = 0;
        const std::vector<std::vector<uint8_t>> frames =
            ComposedFrames(here / "anim.gif", &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ASSERT_EQ(frames.size(), 6u);
        for (int frame : {4, 5, 9}) {
            ASSERT_EQ(Render("one.bmp", "--frames " + std::to_string(frame) + view).status, 0);
            EXPECT_TRUE(frames[frame - 4] == RgbOf(Bmp("one.bmp"))) << "frame " << frame;
        }
    }
}

}  // namespace
