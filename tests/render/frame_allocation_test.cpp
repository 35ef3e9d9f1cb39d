// Once the span pool has grown to the largest frame seen, composing and
// presenting a frame must not touch the heap. Every operator new and delete
// of this program is counted (tests/support/allocation_count.h); the pool's
// blocks come from operator new, so the counter sees the pool grow too, and
// can refuse a block to show what a pool that cannot grow does.

#include <gtest/gtest.h>

#include <vector>

#include "display/memory/memory_display.h"
#include "render/rle_sprite.h"
#include "tests/support/allocation_count.h"

namespace {

constexpr int32_t RingWidth = 656;
constexpr int32_t RingRows = 496;

// The demo's frame: the map as one-row images, a block of animation sprites
// and two sweeping sprites, all moving with the frame number.
struct Scene {
    std::vector<uint8_t> ring;
    std::vector<uint8_t> small;
    std::vector<uint8_t> large;
    RleSprite* smallSprite;
    RleSprite* largeSprite;
    RleSprite* largeMirrored;

    Scene() : ring(RingWidth * RingRows), small(51 * 62), large(160 * 120) {
        for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint8_t>(i * 13);
        for (size_t i = 0; i < small.size(); ++i) small[i] = (i % 7 < 3) ? 0 : uint8_t(i | 1);
        for (size_t i = 0; i < large.size(); ++i) large[i] = (i % 11 < 4) ? 0 : uint8_t(i | 1);
        smallSprite = EncodeSprite(small.data(), 51, 62, 0);
        largeSprite = EncodeSprite(large.data(), 160, 120, 0);
        largeMirrored = EncodeSpriteMirrored(large.data(), 160, 120, 0);
    }
    ~Scene() {
        ReleaseSprite(smallSprite);
        ReleaseSprite(largeSprite);
        ReleaseSprite(largeMirrored);
    }

    void Compose(Display& display, int32_t frame) const {
        display.BeginFrame();
        const int32_t scrollX = frame % 16;
        for (int32_t y = 0; y < 480; ++y) {
            const uint8_t* row = ring.data() + ((y + frame) % RingRows) * RingWidth + scrollX;
            display.DrawImage(0, y, row, 640, 1, 0);
        }
        const int32_t sweep = (frame * 8) % 800 - 160;
        display.DrawSprite(sweep, 10, largeSprite, 100);
        display.DrawSprite(640 - sweep - 160, 40, largeMirrored, 1);
        display.DrawImage(300, 200, small.data(), 51, 62, 50);
        for (int32_t i = 0; i < 21; ++i)
            display.DrawSprite(frame % 100 + (i % 7) * 51, 250 + (i / 7) * 62, smallSprite,
                               static_cast<int8_t>(47 + i % 7));
        display.DrawSprite(589, 418, smallSprite, 127);
        display.Present();
    }
};

TEST(FrameAllocation, SteadyFramesTouchNoHeap) {
    Scene scene;
    MemoryDisplay display(640, 480);

    const int32_t blocksBefore = display.pool->BlockCount();
    const long newsBefore = newCalls;
    scene.Compose(display, 0);
    const int32_t blocksGrown = display.pool->BlockCount() - blocksBefore;
    ASSERT_GT(blocksGrown, 0) << "this frame needs more than one block of spans";
    EXPECT_EQ(newCalls - newsBefore, blocksGrown) << "the first frame allocates its blocks only";

    // One full cycle of the motion lets the pool reach the largest frame.
    for (int32_t frame = 1; frame < 100; ++frame) scene.Compose(display, frame);
    const int32_t blocks = display.pool->BlockCount();
    const long news = newCalls;
    const long deletes = deleteCalls;
    for (int32_t frame = 0; frame < 200; ++frame) scene.Compose(display, frame);
    EXPECT_EQ(newCalls - news, 0);
    EXPECT_EQ(deleteCalls - deletes, 0);
    EXPECT_EQ(display.pool->BlockCount(), blocks);
}

// A pool that needs a block the heap cannot give stops the program with one
// line, instead of handing out spans from a block that does not exist.
TEST(FrameAllocationDeathTest, PoolThatCannotGrowStopsTheProgram) {
    Scene scene;
    MemoryDisplay display(640, 480);
    EXPECT_EXIT(
        {
            heapExhausted = true;
            scene.Compose(display, 0);
        },
        testing::ExitedWithCode(1),
        "^out of memory while building the span pool: no block of [0-9]+ bytes\n$");
}

}  // namespace
