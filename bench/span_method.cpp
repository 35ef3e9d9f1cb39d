/*
 * Implements the span method and the memcpy floor. SpanMethod hands map rows and scene draws to a
 * MemoryDisplay between BeginFrame and Present, after which Row reads the display's frame.
 * FloorMethod prepares one picture at construction and copies it on each Render, whatever frame it
 * is given.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/scene_methods.h"
#include "display/memory/memory_display.h"
#include "scroll/tile_scroller.h"

SpanMethod::SpanMethod(const BenchAssets& assets, int32_t width, int32_t height)
    : display(new MemoryDisplay(width, height)),
      scroller(TileScroller::Create(width, height, assets.tileMap->rows, assets.tileSet->pixels,
                                    assets.tileSet->widthShift, assets.tileSet->heightShift)) {
    if (scroller == nullptr) {
        std::fputs("cannot build the scroller\n", stderr);
        std::exit(1);
    }
    display->SetPalette(assets.palette);
    for (int32_t object = 0; object < SceneObjects; ++object) {
        sprites[object] = SpriteOf(assets, object);
        // Set for keyed objects as well, though Render uses it only where the sprite is null.
        images[object] = PictureOf(assets, object).pixels;
    }
}

SpanMethod::~SpanMethod() {
    delete scroller;
    delete display;
}

// Through the Display interface, as the frame driver calls it.
void SpanMethod::Render(const SceneFrame& frame) {
    Display& screen = *display;
    const int32_t width = display->width;
    const int32_t height = display->height;
    screen.BeginFrame();
    scroller->ScrollTo(frame.viewX, frame.viewY);
    for (int32_t r = 0; r < height; ++r) {
        // Each map row is an image one line high at priority 0. The cast limits the width to
        // 32767.
        screen.DrawImage(0, r, scroller->TakeViewRow(), static_cast<int16_t>(width), 1, 0);
    }
    // Draws are submitted in list order without sorting; the priority passed with each one settles
    // what covers what.
    for (const SceneDraw& draw : *frame.draws) {
        if (sprites[draw.object] != nullptr) {
            screen.DrawSprite(draw.x, draw.y, sprites[draw.object], draw.priority);
        } else {
            screen.DrawImage(draw.x, draw.y, images[draw.object], AnimationFrameWidth,
                             AnimationFrameHeight, draw.priority);
        }
    }
    screen.Present();
}

const uint8_t* SpanMethod::Row(int32_t y) const {
    return display->frame + static_cast<size_t>(y) * display->width;
}

FloorMethod::FloorMethod(const BenchAssets& assets, int32_t width, int32_t height)
    : width(width),
      height(height),
      ready(static_cast<size_t>(width) * height),
      pixels(static_cast<size_t>(width) * height) {
    for (int32_t y = 0; y < height; ++y) {
        // Takes the map's top left corner, so the map must be at least as large as the frame. The
        // strides differ, hence a copy per row.
        std::memcpy(ready.data() + static_cast<size_t>(y) * width,
                    assets.mapPicture.data() + static_cast<size_t>(y) * assets.mapPixelWidth,
                    static_cast<size_t>(width));
    }
}

void FloorMethod::Render(const SceneFrame& frame) {
    (void)frame;
    // Source and target are separate buffers of equal size, so each call moves width * height
    // bytes.
    std::memcpy(pixels.data(), ready.data(), pixels.size());
}
