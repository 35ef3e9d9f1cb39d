/*
 * Builds the draw lists fed to the drawing methods and turns object numbers into pictures or
 * run-length sprites. One list per animation frame is composed at construction; For then selects
 * one by the motion's counter and rewrites two x values in place. Slot positions therefore matter:
 * For relies on the sweeping sprites coming first, and an order from PaintersOrder can be reused
 * because a slot has the same priority in each list.
 */
#include "bench/scene_script.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int8_t PlainPriority = 1;
constexpr int8_t BlockFirstPriority = 47;
constexpr int8_t RawFramePriority = 50;
constexpr int8_t MirroredPriority = 100;
constexpr int8_t CornerPriority = 127;
constexpr int32_t RawFrameX = 50;
constexpr int32_t RawFrameY = 50;
constexpr int32_t CornerMargin = 5;

struct Lcg {
    uint32_t state;
    // Returns a value from low to high, both included; high must not be below low. The lowest
    // eight bits are dropped because, modulo 2^32, they repeat after short periods.
    int32_t Next(int32_t low, int32_t high) {
        state = state * 1664525u + 1013904223u;
        return low + static_cast<int32_t>((state >> 8) % static_cast<uint32_t>(high - low + 1));
    }
};

}  // namespace

PlainPicture PictureOf(const BenchAssets& assets, int32_t object) {
    if (object == MirroredObject) return assets.MirroredSweeping();
    if (object == PlainObject) return assets.PlainSweeping();
    if (object == CornerObject) return assets.Corner();
    if (object < FrameSpriteObject) return assets.RawFrame(object - RawFrameObject);
    return assets.FrameSprite(object - FrameSpriteObject);
}

const RleSprite* SpriteOf(const BenchAssets& assets, int32_t object) {
    if (object == MirroredObject) return assets.mirroredSprite;
    if (object == PlainObject) return assets.plainSprite;
    if (object == CornerObject) return assets.cornerSprite;
    // Null makes the span method draw the picture as a whole image instead of a keyed sprite.
    if (object < FrameSpriteObject) return nullptr;
    return assets.frameSprites[object - FrameSpriteObject];
}

SceneMotion MotionOver(const BenchAssets& assets, int32_t width, int32_t height) {
    return SceneMotion(width, height, assets.mapPixelWidth, assets.mapPixelHeight,
                       1 << assets.tileSet->widthShift, 1 << assets.tileSet->heightShift);
}

SceneDrawLists::SceneDrawLists(const BenchAssets& assets, int32_t width, int32_t height,
                               int32_t extras)
    : pointerX(width / 2), pointerY(height / 2), sweepingWidth(assets.sweeping->width) {
    // Seeded by the count, so a larger count gives a different scene, not the smaller one with
    // sprites added.
    Lcg random{20240611u + static_cast<uint32_t>(extras)};
    std::vector<SceneDraw> extraDraws;
    for (int32_t i = 0; i < extras; ++i) {
        SceneDraw draw;
        // With 51-pixel sprites x runs from -50 to width - 1, which leaves at least one column on
        // screen.
        draw.x = random.Next(1 - AnimationFrameWidth, width - 1);
        draw.y = random.Next(1 - AnimationFrameHeight, height - 1);
        draw.priority = static_cast<int8_t>(random.Next(0, 127));
        draw.object = static_cast<int16_t>(random.Next(0, AnimationFrames - 1));
        extraDraws.push_back(draw);
    }
    // The pointer never moves, so the block and the corner stay put; only the
    // sweeping sprites' x changes within one animation frame's list.
    for (int32_t frame = 0; frame < AnimationFrames; ++frame) {
        std::vector<SceneDraw>& list = lists[frame];
        // For overwrites the x of these first two slots, so nothing may be pushed before them.
        list.push_back({0, 0, MirroredPriority, MirroredObject});
        list.push_back({0, 0, PlainPriority, PlainObject});
        list.push_back({width - assets.corner->width - CornerMargin,
                        height - assets.corner->height - CornerMargin, CornerPriority,
                        CornerObject});
        list.push_back(
            {RawFrameX, RawFrameY, RawFramePriority, static_cast<int16_t>(RawFrameObject + frame)});
        const int16_t block = static_cast<int16_t>(FrameSpriteObject + frame);
        for (int32_t k = 0; k < 7; ++k) {
            for (int32_t j = 0; j < 3; ++j) {
                // Columns get priorities 47 to 53. The one at k = 3 ties with the raw frame at 50
                // and, being later in the list, is painted after it.
                list.push_back({pointerX - 205 + 60 * k, pointerY - 100 + 70 * j,
                                static_cast<int8_t>(BlockFirstPriority + k), block});
            }
        }
        for (SceneDraw draw : extraDraws) {
            draw.object =
                static_cast<int16_t>(FrameSpriteObject + (draw.object + frame) % AnimationFrames);
            list.push_back(draw);
        }
    }
}

const std::vector<SceneDraw>& SceneDrawLists::For(const SceneMotion& motion) {
    std::vector<SceneDraw>& list = lists[motion.animFrame];
    const int32_t fold = motion.Fold();
    // The sprites are centred at fold and width - fold: with width 640, sweepingWidth 100 and fold
    // 30, x becomes -20 here and 560 below.
    list[0].x = fold - sweepingWidth / 2;
    list[1].x = motion.width - sweepingWidth / 2 - fold;
    return list;
}

std::vector<int32_t> PaintersOrder(const std::vector<SceneDraw>& draws) {
    std::vector<int32_t> order(draws.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int32_t a, int32_t b) { return draws[a].priority < draws[b].priority; });
    return order;
}
