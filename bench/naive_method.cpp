/*
 * Paints a frame the plain way: the visible part of the map is copied first, then each object is
 * drawn over it in painter's order, skipping pixels of the key colour. The pictures are looked up
 * once, at construction.
 */
#include <algorithm>

#include "bench/scene_methods.h"

NaiveMethod::NaiveMethod(const BenchAssets& assets, int32_t width, int32_t height)
    : assets(assets), width(width), height(height), pixels(static_cast<size_t>(width) * height) {
    for (int32_t object = 0; object < SceneObjects; ++object)
        objects[object] = PictureOf(assets, object);
}

// Every draw clipped to the frame once, then painted pixel by pixel, each
// pixel tested against the key: what a painter's algorithm costs.
void NaiveMethod::Render(const SceneFrame& frame) {
    const std::vector<SceneDraw>& draws = *frame.draws;
    // The order is kept while the number of draws stays the same, so lists of equal length must
    // stack alike from frame to frame.
    if (order.size() != draws.size()) order = PaintersOrder(draws);
    for (int32_t y = 0; y < height; ++y) {
        // The view is not clipped, so it must lie wholly inside the map.
        const uint8_t* from = assets.mapPicture.data() +
                              static_cast<size_t>(frame.viewY + y) * assets.mapPixelWidth +
                              frame.viewX;
        uint8_t* to = pixels.data() + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) to[x] = from[x];
    }
    for (int32_t index : order) {
        const SceneDraw& draw = draws[index];
        const PlainPicture& picture = objects[draw.object];
        // With draw.x at -10 and a width of 51, x runs from 0 to 40 and reads picture columns 10
        // to 50.
        const int32_t left = std::max(draw.x, 0);
        const int32_t right = std::min(draw.x + picture.width, width);
        const int32_t top = std::max(draw.y, 0);
        const int32_t bottom = std::min(draw.y + picture.height, height);
        for (int32_t y = top; y < bottom; ++y) {
            const uint8_t* from = picture.pixels + static_cast<size_t>(y - draw.y) * picture.width;
            uint8_t* to = pixels.data() + static_cast<size_t>(y) * width;
            for (int32_t x = left; x < right; ++x) {
                const uint8_t pixel = from[x - draw.x];
                if (pixel != picture.key) to[x] = pixel;
            }
        }
    }
}
