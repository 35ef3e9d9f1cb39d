#pragma once
// The four ways of producing one frame of the scene, each from BeginFrame (or
// its equivalent) to the resolved 8-bit frame in memory. Each keeps its own
// state between frames, is built outside the timed loop and is given the same
// frames in the same order:
//   span   ours: a MemoryDisplay fed as the frame driver feeds its display,
//          the map's rows from a TileScroller;
//   sdl    SDL2 as its users would draw the scene: INDEX8 surfaces sharing
//          one palette, the view blitted from a surface of the whole map made
//          at load, then the sprites in painter's order as colour-keyed RLE
//          surfaces (the mirrored sprite a mirrored surface made at load);
//   naive  a painter's loop, pixel by pixel, over the same order;
//   floor  std::memcpy of the frame's bytes, the least any method can do.

#include <cstdint>
#include <vector>

#include "bench/bench_assets.h"
#include "bench/scene_script.h"

struct SDL_Palette;
struct SDL_Surface;
class MemoryDisplay;
struct TileScroller;

// One frame to draw: where the view is, and the draws after the map.
struct SceneFrame {
    int32_t viewX;
    int32_t viewY;
    const std::vector<SceneDraw>* draws;
};

struct SpanMethod {
    SpanMethod(const BenchAssets& assets, int32_t width, int32_t height);
    ~SpanMethod();
    SpanMethod(const SpanMethod&) = delete;
    SpanMethod& operator=(const SpanMethod&) = delete;
    void Render(const SceneFrame& frame);
    const uint8_t* Row(int32_t y) const;

    MemoryDisplay* display;
    TileScroller* scroller;
    const RleSprite* sprites[SceneObjects];
    const uint8_t* images[SceneObjects];
};

struct SdlMethod {
    SdlMethod(const BenchAssets& assets, int32_t width, int32_t height);
    ~SdlMethod();
    SdlMethod(const SdlMethod&) = delete;
    SdlMethod& operator=(const SdlMethod&) = delete;
    void Render(const SceneFrame& frame);
    const uint8_t* Row(int32_t y) const;

    int32_t width;
    int32_t height;
    SDL_Palette* palette;
    SDL_Surface* frameSurface;
    SDL_Surface* mapSurface;
    SDL_Surface* objects[SceneObjects];
    std::vector<int32_t> order;  // painter's order, worked out at the first frame
};

struct NaiveMethod {
    NaiveMethod(const BenchAssets& assets, int32_t width, int32_t height);
    void Render(const SceneFrame& frame);
    const uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * width; }

    const BenchAssets& assets;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
    PlainPicture objects[SceneObjects];
    std::vector<int32_t> order;
};

struct FloorMethod {
    FloorMethod(const BenchAssets& assets, int32_t width, int32_t height);
    void Render(const SceneFrame& frame);
    const uint8_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * width; }

    int32_t width;
    int32_t height;
    std::vector<uint8_t> ready;  // a frame already composed
    std::vector<uint8_t> pixels;
};
