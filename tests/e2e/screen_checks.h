#pragma once
// Comparisons of a screenshot with what the scene should show: which pixels
// do not change from frame to frame, whether they match, where the view is.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/scene_reference.h"
#include "tests/e2e/xwd_image.h"

struct Rect {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// The scene's fixed layout on a frame of the given size.
struct SceneLayout {
    int32_t frameWidth;
    int32_t frameHeight;
    Rect sweepBand;  // the two sweeping sprites, anywhere along the top
    Rect rawFrame;   // the animation frame at (50, 50)
    Rect corner;     // the corner sprite
};
constexpr int32_t BlockColumns = 7;
constexpr int32_t BlockRows = 3;

SceneLayout LayoutFor(const SceneData& scene, int32_t frameWidth, int32_t frameHeight);

// The 7 x 3 block of animations for this pointer position, and one cell of it.
Rect BlockArea(int32_t mouseX, int32_t mouseY);
Rect CellArea(int32_t mouseX, int32_t mouseY, int32_t column, int32_t row);

// One flag a pixel: 1 where a comparison looks.
struct PixelMask {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> keep;
};

// Every pixel of image kept: a comparison of whole pictures.
PixelMask EveryPixel(const RgbImage& image);
void Exclude(PixelMask& mask, const Rect& area);
int64_t CountKept(const PixelMask& mask);
int64_t CountKept(const PixelMask& mask, const Rect& area);

enum class CornerPixels { Keep, Drop };

// The pixels that stay the same from frame to frame while the view and the
// pointer stay: everything but the sweeping band, the animation frame and the
// block. The corner sprite's opaque pixels are kept (nothing covers them) or
// dropped (to compare the map alone).
PixelMask SteadyPixels(const SceneData& scene, const SceneLayout& layout, int32_t mouseX,
                       int32_t mouseY, CornerPixels corner);

// The pixels where the block of animations, wherever it is, shows: all but
// the sweeping band, the animation frame and the corner sprite's opaque pixels.
PixelMask UncoveredPixels(const SceneData& scene, const SceneLayout& layout);

// Empty when shown and expected have the same colour wherever mask keeps a
// pixel; otherwise how many differ and the first few, with their positions.
std::string CompareColours(const RgbImage& shown, const RgbImage& expected, const PixelMask& mask);

// Empty when every pixel's colour is one of the palette's; otherwise the count
// and the first few foreign colours.
std::string ForeignColours(const SceneData& scene, const RgbImage& shown);

struct ViewPosition {
    int32_t x;
    int32_t y;
};

// Every view position in the ranges (inclusive) at which the map, read
// straight from the tiles, shows exactly what shown shows where mask keeps a
// pixel.
std::vector<ViewPosition> FindViews(const SceneData& scene, const RgbImage& shown,
                                    const PixelMask& mask, int32_t xFrom, int32_t xTo,
                                    int32_t yFrom, int32_t yTo);
std::string Describe(const std::vector<ViewPosition>& positions);

// The animation frames that cell shows, drawn with key 0 over the map at the
// view position, judged on the pixels mask keeps inside the cell.
std::vector<int32_t> FramesInCell(const SceneData& scene, const RgbImage& shown,
                                  const PixelMask& mask, const Rect& cell, ViewPosition view);
