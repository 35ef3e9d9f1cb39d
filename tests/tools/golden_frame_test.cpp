// A frame of the default data rendered by demo-assets against the same scene
// painted here directly from the files with a plain painter's algorithm: the
// map pixel by pixel from its tiles, then every draw in order of priority, the
// later draw winning at equal priority, key colours left transparent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Get16;
using tool_test::Picture;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;

// Pixels are bytes from 0 to 255 and are compared with the key as ints, so -1 equals none of them
// and no pixel is left out.
constexpr int NoKey = -1;  // an image drawn whole

// Each value doubles as an index into the per-layer pixel counts of the test, so Owners has to
// stay last. All 21 frames of the block share BlockOwner.
enum Owner { MapOwner, PlainOwner, MirroredOwner, CornerOwner, RawFrameOwner, BlockOwner, Owners };

// Both vectors are row-major and run in parallel: the owner at an index is the layer that painted
// the pixel at the same index last.
struct Canvas {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    std::vector<int> owner;
};

struct Draw {
    int priority;
    Picture picture;
    int32_t x, y;
    int key;
    Owner owner;
};

// Overwrites whatever lies beneath without looking at priorities, so the caller must paint from
// lowest to highest. A picture may hang over any edge: pixels outside the canvas are skipped one
// by one, before the index is computed, since a negative x would otherwise land in the row above.
void Paint(Canvas& canvas, const Draw& draw) {
    for (int32_t sy = 0; sy < draw.picture.height; ++sy) {
        for (int32_t sx = 0; sx < draw.picture.width; ++sx) {
            const int32_t x = draw.x + sx;
            const int32_t y = draw.y + sy;
            if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) continue;
            const uint8_t pixel = draw.picture.At(sx, sy);
            if (pixel == draw.key) continue;
            canvas.pixels[static_cast<size_t>(y) * canvas.width + x] = pixel;
            canvas.owner[static_cast<size_t>(y) * canvas.width + x] = draw.owner;
        }
    }
}

// Reads from the original while writing to the copy; swapping within one buffer this way would
// read columns already overwritten. In a picture 4 wide, column 0 takes column 3 and column 1
// takes column 2. The copy also brings the size along.
Picture Mirrored(const Picture& picture) {
    Picture mirrored = picture;
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            mirrored.pixels[static_cast<size_t>(y) * picture.width + x] =
                picture.At(picture.width - 1 - x, y);
        }
    }
    return mirrored;
}

// Frames lie one after another without a header, 51 * 62 = 3162 bytes each, so frame 2 starts at
// byte 6324. The strip must hold the whole frame, because the iterators are not range-checked.
Picture AnimationFrame(const std::vector<uint8_t>& strip, int32_t frame) {
    Picture picture;
    picture.width = 51;
    picture.height = 62;
    const auto first = strip.begin() + frame * 51 * 62;
    picture.pixels.assign(first, first + 51 * 62);
    return picture;
}

// What the user did: N frames with the pointer at one place and RIGHT held
// over a range of frames.
struct Script {
    int32_t frames;
    int32_t pointerX, pointerY;
    int32_t rightFrom, rightTo;
};

// Works out where the view and sprites stand after the last frame of the script, then paints that
// single frame: the map first, which covers the whole canvas, then the sorted draws over it.
Canvas PaintScene(const std::string& data, int32_t width, int32_t height, const Script& script) {
    const std::vector<uint8_t> tiles = ReadBytes(data + "/tile.bin");
    const std::vector<uint8_t> map = ReadBytes(data + "/map.bin");
    const std::vector<uint8_t> strip = ReadBytes(data + "/rimbo.bin");
    const Picture sprite = tool_test::ParseBmp8(ReadBytes(data + "/veltor.bmp"));
    const Picture corner = tool_test::ParseBmp8(ReadBytes(data + "/korea.bmp"));

    // The first two bytes are powers of two, so a 4 means 16 pixels. Tile pixels start at byte 4;
    // in the map, the width and height in cells come first as 16-bit values, and its cells also
    // start at byte 4.
    const int32_t tileWidth = 1 << tiles.at(0);
    const int32_t tileHeight = 1 << tiles.at(1);
    const int32_t mapWidth = Get16(map, 0);
    const int32_t mapPixelWidth = mapWidth * tileWidth;
    const int32_t mapPixelHeight = Get16(map, 2) * tileHeight;

    int32_t viewX = (mapPixelWidth - width) / 2;
    const int32_t viewY = (mapPixelHeight - height) / 2;
    // Frames count from 1 and both ends of the range are included: holding from 5 to 20 moves the
    // view 16 times, 48 pixels in all, unless it stops earlier at one tile short of the map's
    // right edge.
    for (int32_t frame = 1; frame <= script.frames; ++frame) {
        if (frame >= script.rightFrom && frame <= script.rightTo) {
            viewX = std::min(viewX + 3, mapPixelWidth - tileWidth - width);
        }
    }
    const int32_t shown = script.frames % 10;
    // Runs from 0 up to width and back down again, once every 2 * width frames. At width 640,
    // frame 40 gives 40, while frame 700 gives 1280 - 700 = 580.
    const int32_t sweep = script.frames % (2 * width);
    const int32_t fold = sweep < width ? sweep : 2 * width - sweep;

    Canvas canvas{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height),
                  std::vector<int>(static_cast<size_t>(width) * height, -1)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t px = viewX + x;
            const int32_t py = viewY + y;
            // With 16 x 16 tiles, map pixel (35, 20) falls in column 2 of cell row 1, and there on
            // pixel (3, 4) of the tile. Each cell takes two bytes, hence the factor 2.
            const int32_t tile = Get16(
                map, 4 + 2 * static_cast<size_t>((py / tileHeight) * mapWidth + px / tileWidth));
            canvas.pixels[static_cast<size_t>(y) * width + x] =
                tiles.at(4 + static_cast<size_t>(tile) * tileWidth * tileHeight +
                         static_cast<size_t>(py % tileHeight) * tileWidth + px % tileWidth);
            canvas.owner[static_cast<size_t>(y) * width + x] = MapOwner;
        }
    }

    // The two sprites are centred on fold and width - fold, so they cross the screen in opposite
    // directions, and at frame 40 of a 640-wide screen their centres are at 40 and 600. The raw
    // frame uses the same strip as the block but without a key, so its index 0 pixels are painted
    // too.
    std::vector<Draw> draws = {
        {100, Mirrored(sprite), fold - sprite.width / 2, 0, 253, MirroredOwner},
        {1, sprite, width - sprite.width / 2 - fold, 0, 253, PlainOwner},
        {127, corner, width - corner.width - 5, height - corner.height - 5, 254, CornerOwner},
        {50, AnimationFrame(strip, shown), 50, 50, NoKey, RawFrameOwner},
    };
    // Column k has priority 47 + k, so the raw frame at 50 goes over the first three columns and
    // under the last three. With the pointer at 300, the last column starts at x = 455 and is cut
    // off on a screen 480 wide.
    for (int32_t k = 0; k < 7; ++k) {
        for (int32_t j = 0; j < 3; ++j) {
            draws.push_back({47 + k, AnimationFrame(strip, shown), script.pointerX - 205 + 60 * k,
                             script.pointerY - 100 + 70 * j, 0, BlockOwner});
        }
    }
    // Column 3 of the block ties with the raw frame at 50. A stable sort keeps the order of
    // insertion, in which the raw frame comes first; a plain sort could swap them.
    std::stable_sort(draws.begin(), draws.end(),
                     [](const Draw& a, const Draw& b) { return a.priority < b.priority; });
    for (const Draw& draw : draws) Paint(canvas, draw);
    return canvas;
}

struct Size {
    int32_t width, height;
};

TEST(GoldenFrame, RenderMatchesThePaintersAlgorithmAtEachScreenSize) {
    Scratch data;
    ASSERT_EQ(RunTool("make " + data.path).status, 0);
    // Must say the same as the --frames, --mouse and --hold options below, or the two pictures
    // show different moments.
    const Script script{40, 300, 200, 5, 20};
    const std::vector<uint8_t> palette = ReadBytes(data / "palette.bin");
    ASSERT_EQ(palette.size(), 768u);

    for (const Size size : {Size{640, 480}, Size{480, 272}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const std::string options = " --size " + std::to_string(size.width) + "x" +
                                    std::to_string(size.height) +
                                    " --frames 40 --mouse 300,200 --hold right@5-20";
        const std::string bmpArguments =
            "render " + data.path + " " + (data / "frame.bmp") + options;
        const std::string pngArguments =
            "render " + data.path + " " + (data / "frame.png") + options;
        const ToolRun bmpRun = RunTool(bmpArguments);
        ASSERT_EQ(bmpRun.status, 0) << bmpRun.err;
        const ToolRun pngRun = RunTool(pngArguments);
        ASSERT_EQ(pngRun.status, 0) << pngRun.err;

        const Canvas expected = PaintScene(data.path, size.width, size.height, script);

        // The scene is far from flat: many colours, and every layer shows.
        std::set<uint8_t> colours(expected.pixels.begin(), expected.pixels.end());
        EXPECT_GE(colours.size(), 32u);
        // A layer that is hidden or off the screen would match without being tested. Indexing by
        // owner works because the map pass has replaced every initial -1.
        std::vector<int> visible(Owners, 0);
        for (int owner : expected.owner) ++visible[owner];
        for (int owner = 0; owner < Owners; ++owner) {
            EXPECT_GT(visible[owner], 100) << "layer " << owner << " barely shows";
        }

        const Picture bmp = tool_test::ParseBmp8(ReadBytes(data / "frame.bmp"));
        ASSERT_EQ(bmp.width, size.width);
        ASSERT_EQ(bmp.height, size.height);
        EXPECT_EQ(bmp.palette, palette);
        // Every mismatch is counted, but only the first five are described, which keeps a wholly
        // wrong frame from flooding the log.
        int32_t wrong = 0;
        for (int32_t y = 0; y < size.height; ++y) {
            for (int32_t x = 0; x < size.width; ++x) {
                const uint8_t want = expected.pixels[static_cast<size_t>(y) * size.width + x];
                if (bmp.At(x, y) != want && ++wrong <= 5) {
                    ADD_FAILURE() << "(" << x << ", " << y << ") is " << int{bmp.At(x, y)}
                                  << ", the painter gives " << int{want} << " (layer "
                                  << expected.owner[static_cast<size_t>(y) * size.width + x] << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0);

        const tool_test::RgbImage png = tool_test::ReadPng(data / "frame.png");
        ASSERT_EQ(png.width, size.width);
        ASSERT_EQ(png.height, size.height);
        // The PNG is compared in RGB, so each expected index becomes its three palette bytes:
        // index 5 takes bytes 15 to 17.
        std::vector<uint8_t> rgb;
        for (uint8_t index : expected.pixels) {
            rgb.insert(rgb.end(), palette.begin() + 3 * index, palette.begin() + 3 * index + 3);
        }
        EXPECT_TRUE(png.rgb == rgb);
    }
}

}  // namespace
