#include "tests/e2e/scene_clock.h"

#include <algorithm>

namespace {

bool Inside(const Rect& area, int32_t x, int32_t y) {
    return x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height;
}

// The sweeping sprite's index at frame pixel (x, y) for the fold, the
// mirrored copy (drawn above the plain one) first; SweepingKey where neither
// covers the pixel. Each is drawn at y 0, its left edge at the fold less half
// its width (the mirrored one) or at the frame's width less half its width
// less the fold (the plain one).
uint8_t SweepingPixel(const IndexedImage& sprite, int32_t frameWidth, int32_t fold, int32_t x,
                      int32_t y) {
    if (y < 0 || y >= sprite.height) return SweepingKey;
    const int32_t mirroredX = x - (fold - sprite.width / 2);
    if (mirroredX >= 0 && mirroredX < sprite.width) {
        const uint8_t pixel = sprite.At(sprite.width - 1 - mirroredX, y);
        if (pixel != SweepingKey) return pixel;
    }
    const int32_t plainX = x - (frameWidth - sprite.width / 2 - fold);
    if (plainX >= 0 && plainX < sprite.width) return sprite.At(plainX, y);
    return SweepingKey;
}

bool MirroredCovers(const IndexedImage& sprite, int32_t fold, int32_t x, int32_t y) {
    const int32_t mirroredX = x - (fold - sprite.width / 2);
    return y >= 0 && y < sprite.height && mirroredX >= 0 && mirroredX < sprite.width &&
           sprite.At(sprite.width - 1 - mirroredX, y) != SweepingKey;
}

}  // namespace

int64_t ScenePeriod(int32_t frameWidth) {
    // The animation's period, ten, divides twice every frame width the
    // programs have (480, 640); the sweep's is the longer.
    return 2 * int64_t{frameWidth};
}

std::vector<int64_t> FrameNumbersShown(const SceneData& scene, const RgbImage& shown,
                                       ViewPosition view, int32_t mouseX, int32_t mouseY) {
    const int32_t width = shown.width;
    const SceneLayout layout = LayoutFor(scene, width, shown.height);
    const Rect block = BlockArea(mouseX, mouseY);
    const IndexedImage& sprite = scene.sweeping;
    // The band's pixels that only the map and the sweeping sprites reach: the
    // animation frame lies above the plain sprite, the block and the corner
    // sprite may lie above both.
    std::vector<std::pair<int32_t, int32_t>> band;
    for (int32_t y = 0; y < std::min(sprite.height, shown.height); ++y)
        for (int32_t x = 0; x < width; ++x)
            if (!Inside(layout.rawFrame, x, y) && !Inside(block, x, y) &&
                !Inside(layout.corner, x, y))
                band.emplace_back(x, y);

    std::vector<int64_t> numbers;
    const int64_t period = ScenePeriod(width);
    for (int32_t fold = 0; fold <= width; ++fold) {
        bool same = true;
        for (const auto& [x, y] : band) {
            const uint8_t pixel = SweepingPixel(sprite, width, fold, x, y);
            const uint8_t index =
                pixel != SweepingKey ? pixel : MapPixel(scene, view.x + x, view.y + y);
            if (shown.At(x, y) != scene.colours[index]) {
                same = false;
                break;
            }
        }
        if (!same) continue;
        // The animation frames the uncovered pixels of the one at (50, 50)
        // agree with; all ten when none is uncovered.
        bool animation[FrameCount];
        for (int32_t frame = 0; frame < FrameCount; ++frame) {
            animation[frame] = true;
            const Rect& area = layout.rawFrame;
            for (int32_t y = 0; y < area.height && animation[frame]; ++y) {
                for (int32_t x = 0; x < area.width; ++x) {
                    const int32_t sx = area.x + x;
                    const int32_t sy = area.y + y;
                    if (sx >= width || sy >= shown.height || Inside(block, sx, sy) ||
                        Inside(layout.corner, sx, sy) || MirroredCovers(sprite, fold, sx, sy))
                        continue;
                    const uint8_t index = scene.frames[frame][size_t(y) * FrameWidth + size_t(x)];
                    if (shown.At(sx, sy) != scene.colours[index]) {
                        animation[frame] = false;
                        break;
                    }
                }
            }
        }
        for (const int64_t sweep : {int64_t{fold}, period - fold}) {
            // Frame n leaves the sweep at n modulo the period and the
            // animation at n modulo ten.
            const int64_t number = sweep == 0 ? period : sweep;
            if (animation[number % FrameCount] &&
                std::find(numbers.begin(), numbers.end(), number) == numbers.end())
                numbers.push_back(number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}
