// The views against the span lists they show, on one hand-made scene: three
// map rows over a frame of four, sprite A (priority 127) with a hole in its
// top row, and sprite B (priority 3) under A's right end and over the map.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/draw_tally.h"
#include "render/rle_sprite.h"
#include "render/span_views.h"
#include "tests/support/frame_picture.h"

namespace {

using frame_picture::KeyRun;
using frame_picture::PictureKey;
using frame_picture::ShowsPicture;

constexpr int32_t Width = 14;
constexpr int32_t Height = 4;

// A's top row has a transparent gap, so the map shows between its two runs.
const char* const spriteA[] = {"AA..AA", "AAAAAA"};
const char* const spriteB[] = {"BBBBBB", "BBBBBB"};

RleSprite* SpriteOf(const char* const* rows, int32_t height) {
    std::vector<uint8_t> pixels;
    for (int32_t y = 0; y < height; ++y)
        for (const char* c = rows[y]; *c != '\0'; ++c) pixels.push_back(*c == '.' ? 0 : 9);
    return EncodeSprite(pixels.data(), static_cast<int32_t>(pixels.size()) / height, height, 0);
}

struct Scene {
    Scene() : display(Width, Height), tally(Width, Height), a(SpriteOf(spriteA, 2)),
              b(SpriteOf(spriteB, 2)), map(Width, 5) {
        display.tally = &tally;
        tally.Clear();
        display.BeginFrame();
        for (int32_t row = 0; row < 3; ++row)
            display.DrawImage(0, row, map.data(), Width, 1, 0);  // draws 1 to 3
        display.DrawSprite(1, 0, a, 127);                        // draw 4
        display.DrawSprite(5, 1, b, 3);                          // draw 5
        display.Present();
    }
    ~Scene() {
        ReleaseSprite(a);
        ReleaseSprite(b);
    }
    MemoryDisplay display;
    DrawTally tally;
    RleSprite* a;
    RleSprite* b;
    std::vector<uint8_t> map;
};

TEST(SpansView, ColoursEachSpanByItsDrawAndMarksWhereRowsWereSplit) {
    Scene scene;
    const uint8_t hueA = spans_view::HueOfDraw(4);
    const uint8_t hueB = spans_view::HueOfDraw(5);
    ASSERT_NE(hueA, hueB);
    ASSERT_GE(std::min(hueA, hueB), spans_view::FirstHue);
    const PictureKey key = {{".", spans_view::Undrawn}, {"a", spans_view::MapEven},
                            {"b", spans_view::MapOdd},  {"|", spans_view::Boundary},
                            {"A", hueA},                {"B", hueB}};
    DrawSpansView(scene.display, scene.tally, scene.display.frame, Width);
    // Row 1: B's run starts under A and shows only past A's end.
    EXPECT_TRUE(ShowsPicture(scene.display, {
        "a|A|a|A|aaaaaa",
        "b|AAAAA|BBB|bb",
        "aaaaa|BBBBB|aa",
        "..............",
    }, key));
}

// The block draws one sprite many times at one priority: the spans keep no
// draw number, so each must be traced to its own draw by where it shows.
TEST(SpansView, TheSameSpriteDrawnTwiceAtOnePriorityIsTwoDraws) {
    MemoryDisplay display(14, 2);
    DrawTally tally(14, 2);
    display.tally = &tally;
    display.BeginFrame();
    RleSprite* b = SpriteOf(spriteB, 2);
    display.DrawSprite(-2, 0, b, 4);  // draw 1, clipped on the left
    display.DrawSprite(6, 1, b, 4);   // draw 2, one row lower
    display.Present();
    const PictureKey key = {{".", spans_view::Undrawn}, {"|", spans_view::Boundary},
                            {"1", spans_view::HueOfDraw(1)}, {"2", spans_view::HueOfDraw(2)}};
    ASSERT_NE(spans_view::HueOfDraw(1), spans_view::HueOfDraw(2));
    DrawSpansView(display, tally, display.frame, 14);  // while the sprite is still there
    ReleaseSprite(b);
    EXPECT_TRUE(ShowsPicture(display, {
        "1111|.........",
        "1111|.|22222|.",
    }, key));
}

TEST(PriorityView, EachPixelIsItsPriorityPlus128) {
    Scene scene;
    const PictureKey key = {{"0", 128}, {"3", 131}, {"T", 255}};
    DrawPriorityView(scene.display, scene.display.frame, Width);
    EXPECT_TRUE(ShowsPicture(scene.display, {
        "0TT00TT0000000",
        "0TTTTTT3333000",
        "00000333333000",
        "00000000000000",
    }, key));
}

TEST(WritesView, ResolveWritesEachPixelOnceWhereAPainterWritesEveryDraw) {
    Scene scene;
    std::fill(scene.display.frame, scene.display.frame + Width * Height, 0);
    CountResolveWrites(scene.display, scene.display.frame, Width);
    EXPECT_TRUE(ShowsPicture(scene.display, {
        "11111111111111",
        "11111111111111",
        "11111111111111",
        "11111111111111",
    }));

    std::copy(scene.tally.counts, scene.tally.counts + Width * Height, scene.display.frame);
    EXPECT_TRUE(ShowsPicture(scene.display, {
        "12211221111111",
        "12222332222111",
        "11111222222111",
        "..............",
    }));
    EXPECT_EQ(scene.tally.painterWrites, 64);
    // Three map rows, A's three runs, B's two.
    EXPECT_EQ(scene.tally.insertions, 8);
    // B's run in row 1 starts in A's span and ends in the map's: the one
    // insertion that needs more than one span.
    EXPECT_EQ(scene.display.longInsertions, 1);
}

TEST(WritesView, TallyClipsDrawsToTheFrame) {
    DrawTally tally(4, 2);
    tally.Clear();
    RleSprite* sprite = SpriteOf(spriteB, 2);
    const std::vector<uint8_t> image(8 * 6, 1);
    tally.AddSprite(-3, 1, sprite, 5);              // three columns and one row stay inside
    tally.AddImage(3, -5, image.data(), 8, 6, 5);  // one column, one row
    ReleaseSprite(sprite);
    const std::vector<uint8_t> expected = {0, 0, 0, 1, 1, 1, 1, 0};
    EXPECT_EQ(std::vector<uint8_t>(tally.counts, tally.counts + 8), expected);
    EXPECT_EQ(tally.painterWrites, 4);
    EXPECT_EQ(tally.insertions, 2);
}

TEST(FrameViews, NamesRoundTripAndF2StepsThroughAllOfThemInOrder) {
    const char* const names[] = {"picture", "spans", "priority", "writes", "ring"};
    FrameView view = FrameView::Picture;
    for (const char* name : names) {
        FrameView named = FrameView::Ring;
        EXPECT_TRUE(FrameViewNamed(name, &named)) << name;
        EXPECT_EQ(named, view) << name;
        view = NextFrameView(view);
    }
    EXPECT_EQ(view, FrameView::Picture);
    FrameView unchanged = FrameView::Writes;
    EXPECT_FALSE(FrameViewNamed("span", &unchanged));
    EXPECT_EQ(unchanged, FrameView::Writes);
}

}  // namespace
