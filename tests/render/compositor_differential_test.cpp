// The span buffer against the plainest compositor there is: a painter's
// algorithm that paints every draw, stably ordered by priority, pixel by
// pixel. Every frame the span buffer resolves must match it exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/rle_sprite.h"
#include "span_test_support.h"

namespace {

// Builds random frames of images, plain and mirrored sprites and direct spans, draws each through
// ProbeDisplay, and compares every pixel with a simple painter written here. FillFrame creates the
// draws, Compose sends them to the display in list order, and Paint works out the expected picture
// from the same unencoded pixels. List order matters, because it decides which of two draws with
// equal priority is on top. One seeded generator drives all the frames of a display, so a failure
// can be replayed from the printed seed.
enum class DrawKind { Image, Sprite, MirroredSprite, DirectSpan };

const char* KindName(DrawKind kind) {
    switch (kind) {
        case DrawKind::Image: return "DrawImage";
        case DrawKind::Sprite: return "DrawSprite";
        case DrawKind::MirroredSprite: return "DrawSprite(mirrored)";
        case DrawKind::DirectSpan: return "InsertSpan";
    }
    // The switch has no default, so compilers can warn when a new kind lacks a name; this return
    // covers values outside the enum.
    return "?";
}

// One call of a frame. For DirectSpan, x..x + w is the run and y its row.
struct Draw {
    DrawKind kind;
    int32_t x;
    int32_t y;
    int32_t w;
    int32_t h;
    int8_t priority;
    uint8_t key;
    std::vector<uint8_t> pixels;  // w * h bytes, row after row (the unencoded sprite)
    // Owned by the Frame holding the draw, not by Draw itself, so moving a Draw into or within the
    // vector releases nothing. It stays null for images and direct spans.
    RleSprite* sprite = nullptr;
};

// Releases its draws' sprites on destruction, passing null for draws without one. Do not copy a
// Frame: both copies would release the same sprites.
struct Frame {
    int32_t width;
    int32_t height;
    std::vector<Draw> draws;
    ~Frame() {
        for (Draw& draw : draws) ReleaseSprite(draw.sprite);
    }
};

using Random = std::mt19937;

// Both ends are included. The standard does not fix how the distribution maps the generator's
// output, so a seed may give other frames with another standard library.
int32_t Uniform(Random& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
}

// The draw is from 0 to 99, so 0 percent never succeeds and 100 always does.
bool Chance(Random& random, int32_t percent) { return Uniform(random, 0, 99) < percent; }

// Ties matter most, so a third of the priorities come from a few values
// around the map's 0; the rest cover the whole signed range.
int8_t RandomPriority(Random& random) {
    if (Chance(random, 35)) return static_cast<int8_t>(Uniform(random, -1, 2));
    return static_cast<int8_t>(Uniform(random, -128, 127));
}

// Off every edge, sometimes far off, sometimes at the ends of the int32 range.
int32_t RandomPosition(Random& random, int32_t size, int32_t extent) {
    if (Chance(random, 3)) {
        // Adding a width or height to the largest of these overflows 32 bits, so the display has
        // to clip without forming that sum in int32_t.
        const int32_t extremes[] = {INT32_MIN, INT32_MIN + 7, INT32_MAX - 7, INT32_MAX};
        return extremes[Uniform(random, 0, 3)];
    }
    // For a size of 10 and an extent of 64 the range is -18 to 72, so a draw can lie wholly
    // outside on either side. A negative size counts as 0, which keeps the low end below the high
    // end.
    return Uniform(random, -std::max(size, 0) - 8, extent + 8);
}

// Sprites with runs of every length: the pixel flips between key and opaque
// with a per-sprite probability, so some are nearly solid, some nearly empty.
std::vector<uint8_t> RandomSpritePixels(Random& random, int32_t w, int32_t h, uint8_t key) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    const int32_t flipPercent = Uniform(random, 0, 100);
    const int32_t opaquePercent = Uniform(random, 0, 100);
    bool opaque = Chance(random, opaquePercent);
    for (uint8_t& pixel : pixels) {
        // This draws the state afresh rather than inverting it, so a run may also go on. At 0
        // percent the whole sprite keeps its first state; runs may continue from one row into the
        // next.
        if (Chance(random, flipPercent)) opaque = Chance(random, opaquePercent);
        uint8_t value = static_cast<uint8_t>(Uniform(random, 0, 255));
        // An opaque pixel equal to the key would become transparent, so it moves to the next
        // value; key 255 wraps to 0.
        if (opaque && value == key) value = static_cast<uint8_t>(key + 1);
        pixel = opaque ? value : key;
    }
    return pixels;
}

std::vector<uint8_t> RandomBytes(Random& random, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(Uniform(random, 0, 255));
    return bytes;
}

// Needs the frame's width and height set beforehand, since positions and size limits come from
// them. Zero draws is a valid result and leaves only the placeholder to show.
void FillFrame(Random& random, Frame& frame, bool large) {
    const int32_t drawCount = large ? Uniform(random, 0, 24) : Uniform(random, 0, 40);
    const int32_t maxImage = large ? 700 : frame.width + 16;
    const int32_t maxImageRows = large ? 160 : frame.height + 16;
    const int32_t maxSprite = large ? 200 : std::min(frame.width + 16, 80);
    const int32_t maxSpriteRows = large ? 130 : std::min(frame.height + 16, 80);
    for (int32_t i = 0; i < drawCount; ++i) {
        // Most fields start uninitialized, so each branch below must set x, y, w, h and pixels.
        Draw draw;
        const int32_t pick = Uniform(random, 0, 99);
        // The thresholds give 35 percent images, 30 plain sprites, 25 mirrored sprites and 10
        // direct spans.
        draw.kind = pick < 35   ? DrawKind::Image
                    : pick < 65 ? DrawKind::Sprite
                    : pick < 90 ? DrawKind::MirroredSprite
                                : DrawKind::DirectSpan;
        draw.priority = RandomPriority(random);
        draw.key = static_cast<uint8_t>(Uniform(random, 0, 255));
        if (draw.kind == DrawKind::Image) {
            // About one image in twenty gets a width from -3 to 0, and the height is treated
            // likewise. Such images must draw nothing.
            draw.w = Chance(random, 5) ? Uniform(random, -3, 0) : Uniform(random, 1, maxImage);
            draw.h = Chance(random, 5) ? Uniform(random, -3, 0)
                                       : Uniform(random, 1, maxImageRows);
            draw.x = RandomPosition(random, draw.w, frame.width);
            draw.y = RandomPosition(random, draw.h, frame.height);
            // Negative sizes are raised to 0 before multiplying; converted to size_t they would
            // ask for an enormous buffer.
            draw.pixels = RandomBytes(
                random, static_cast<size_t>(std::max(draw.w, 0)) * std::max(draw.h, 0));
        } else if (draw.kind == DrawKind::DirectSpan) {
            // Direct spans are kept inside the display, unlike the other kinds. On a width of 64
            // with x at 60, the run is 1 to 4 pixels long.
            draw.y = Uniform(random, 0, frame.height - 1);
            draw.x = Uniform(random, 0, frame.width - 1);
            draw.w = Uniform(random, 1, frame.width - draw.x);
            draw.h = 1;
            draw.pixels = RandomBytes(random, static_cast<size_t>(draw.w));
        } else {
            draw.w = Chance(random, 5) ? 0 : Uniform(random, 1, maxSprite);
            draw.h = Chance(random, 5) ? 0 : Uniform(random, 1, maxSpriteRows);
            draw.x = RandomPosition(random, draw.w, frame.width);
            draw.y = RandomPosition(random, draw.h, frame.height);
            draw.pixels = RandomSpritePixels(random, draw.w, draw.h, draw.key);
            // Both encoders get the same unmirrored pixels, and the draw keeps those too, so Paint
            // can do its own mirroring without relying on the encoder.
            draw.sprite = draw.kind == DrawKind::Sprite
                              ? EncodeSprite(draw.pixels.data(), draw.w, draw.h, draw.key)
                              : EncodeSpriteMirrored(draw.pixels.data(), draw.w, draw.h, draw.key);
        }
        frame.draws.push_back(std::move(draw));
    }
}

std::string DescribeDraws(const Frame& frame) {
    std::ostringstream text;
    text << "display " << frame.width << " x " << frame.height << ", " << frame.draws.size()
         << " draws:\n";
    for (size_t i = 0; i < frame.draws.size(); ++i) {
        const Draw& draw = frame.draws[i];
        // The braces widen the priority to int; an int8_t would be streamed as a character.
        text << "  #" << i << " " << KindName(draw.kind) << " x " << draw.x << " y " << draw.y
             << " w " << draw.w << " h " << draw.h << " priority " << int{draw.priority};
        if (draw.sprite != nullptr) text << " key " << int{draw.key};
        text << "\n";
    }
    return text.str();
}

// The reference: each pixel painted by every draw over it, in priority order,
// the later draw last among equals. The placeholder is a draw at priority 0
// made before all others.
std::vector<uint8_t> Paint(const Frame& frame, const uint8_t* placeholder) {
    // Coordinates are 64-bit throughout, so a draw at INT32_MAX plus its row or column cannot
    // overflow.
    const int64_t width = frame.width;
    const int64_t height = frame.height;
    std::vector<uint8_t> picture(static_cast<size_t>(width * height));
    auto put = [&](int64_t x, int64_t y, uint8_t value) {
        if (x >= 0 && x < width && y >= 0 && y < height) picture[y * width + x] = value;
    };

    std::vector<int32_t> order;  // -1 stands for the placeholder
    order.push_back(-1);
    for (size_t i = 0; i < frame.draws.size(); ++i) order.push_back(static_cast<int32_t>(i));
    auto priorityOf = [&](int32_t index) {
        return index < 0 ? 0 : int{frame.draws[index].priority};
    };
    // Stability keeps list order among equals, with the placeholder first. For draws with
    // priorities 0, -1 and 0 the order becomes 1, -1, 0, 2: draw 1 is painted first and then
    // wholly covered by the placeholder.
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return priorityOf(a) < priorityOf(b); });

    for (int32_t index : order) {
        if (index < 0) {
            // The placeholder is a single row of width bytes, repeated on every line of the
            // display.
            for (int64_t y = 0; y < height; ++y)
                for (int64_t x = 0; x < width; ++x) put(x, y, placeholder[x]);
            continue;
        }
        const Draw& draw = frame.draws[index];
        for (int64_t row = 0; row < draw.h; ++row) {
            const int64_t y = int64_t{draw.y} + row;
            if (y < 0 || y >= height) continue;
            for (int64_t column = 0; column < draw.w; ++column) {
                const int64_t x = int64_t{draw.x} + column;
                if (x < 0 || x >= width) continue;
                const uint8_t* line = draw.pixels.data() + row * draw.w;
                if (draw.kind == DrawKind::Image || draw.kind == DrawKind::DirectSpan) {
                    put(x, y, line[column]);
                } else {
                    // A mirrored sprite reads its row from the right: with a width of 5, column 0
                    // takes byte 4. The key is compared only for sprites, so images and direct
                    // spans paint every byte.
                    const uint8_t value = draw.kind == DrawKind::Sprite
                                              ? line[column]
                                              : line[draw.w - 1 - column];
                    if (value != draw.key) put(x, y, value);
                }
            }
        }
    }
    return picture;
}

// Runs the frame's draws; fails when a direct InsertSpan took more than two spans.
testing::AssertionResult Compose(ProbeDisplay& display, const Frame& frame) {
    display.BeginFrame();
    for (size_t i = 0; i < frame.draws.size(); ++i) {
        const Draw& draw = frame.draws[i];
        switch (draw.kind) {
            case DrawKind::Image:
                display.DrawImage(draw.x, draw.y, draw.pixels.data(),
                                  static_cast<int16_t>(draw.w), static_cast<int16_t>(draw.h),
                                  draw.priority);
                break;
            case DrawKind::Sprite:
            case DrawKind::MirroredSprite:
                // Both sprite kinds use the same call, because the mirroring was already done when
                // the sprite was encoded.
                display.DrawSprite(draw.x, draw.y, draw.sprite, draw.priority);
                break;
            case DrawKind::DirectSpan: {
                const int64_t before = SpansTaken(*display.pool);
                // The end of the run is exclusive: x 60 with w 4 covers columns 60 to 63. Counting
                // the pool just before and after charges this call alone.
                display.InsertSpan(draw.y, draw.x, draw.x + draw.w, draw.pixels.data(),
                                   draw.priority);
                const int64_t taken = SpansTaken(*display.pool) - before;
                if (taken > 2)
                    return testing::AssertionFailure() << "draw #" << i << " took " << taken
                                                       << " spans";
                break;
            }
        }
    }
    return testing::AssertionSuccess();
}

constexpr uint32_t FirstSeed = 20240611;
constexpr int32_t Displays = 700;
constexpr int32_t FramesPerDisplay = 3;  // BeginFrame reuses the lists and the pool

TEST(CompositorDifferential, MatchesThePaintersAlgorithm) {
    for (int32_t d = 0; d < Displays; ++d) {
        // Each display has its own seed, so it can be replayed without running the earlier ones:
        // the first large display, d = 34, uses 20240645. Its later frames still need the earlier
        // ones generated first, as they share the generator.
        const uint32_t seed = FirstSeed + static_cast<uint32_t>(d);
        Random random(seed);
        // One display in 35 is the full-screen size; the rest are small, so
        // that draws cross the edges often.
        const bool large = d % 35 == 34;
        const int32_t width = large ? 640 : Uniform(random, 1, 64);
        const int32_t height = large ? 480 : Uniform(random, 1, 64);
        ProbeDisplay display(width, height);
        for (int32_t f = 0; f < FramesPerDisplay; ++f) {
            // The frame lives until the comparison is done, so its pixels and sprites outlast both
            // Present and Paint.
            Frame frame;
            frame.width = width;
            frame.height = height;
            FillFrame(random, frame, large);
            ASSERT_TRUE(Compose(display, frame)) << "seed " << seed << ", frame " << f << "\n"
                                                 << DescribeDraws(frame);
            // The rows are checked before Present, so a broken row structure is reported as such
            // and not as a wrong pixel.
            ASSERT_TRUE(RowsTile(display)) << "seed " << seed << ", frame " << f << "\n"
                                           << DescribeDraws(frame);
            display.Present();
            const std::vector<uint8_t> expected = Paint(frame, display.Placeholder());
            for (int32_t i = 0; i < width * height; ++i) {
                // The assertion ends the whole test at the first wrong pixel, so the long list of
                // draws is printed once. Index 130 on a display 64 wide is x 2, y 2.
                ASSERT_EQ(display.frame[i], expected[i])
                    << "seed " << seed << ", frame " << f << ": first difference at x "
                    << i % width << ", y " << i / width << "\n"
                    << DescribeDraws(frame);
            }
        }
    }
}

}  // namespace
