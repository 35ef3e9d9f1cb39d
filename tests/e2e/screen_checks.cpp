/*
 * Judges a screenshot against the scene's data. LayoutFor and BlockArea give the rectangles where
 * moving things are drawn; SteadyPixels and UncoveredPixels start from a full mask, cut such
 * rectangles out and settle the corner sprite last. Three comparisons then look only at the pixels
 * a mask keeps: CompareColours against an expected picture, FindViews against the map at many
 * positions, FramesInCell against the animation frames. Masks are read at the picture's
 * coordinates, so mask and picture must have the same size.
 */
#include "tests/e2e/screen_checks.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <unordered_set>

namespace {

constexpr int32_t RawFramePosition = 50;
constexpr int32_t CornerMargin = 5;
constexpr int32_t BlockLeft = 205;  // the block's first cell, left of and above the pointer
constexpr int32_t BlockTop = 100;
constexpr int32_t ColumnStep = 60;
constexpr int32_t RowStep = 70;
constexpr int32_t ShownDifferences = 5;

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", colour);
    return text;
}

PixelMask Everything(const SceneLayout& layout) {
    PixelMask mask;
    mask.width = layout.frameWidth;
    mask.height = layout.frameHeight;
    mask.keep.assign(static_cast<size_t>(mask.width) * mask.height, 1);
    return mask;
}

// The corner sprite lies above everything: its opaque pixels never change,
// its transparent ones show what lies below.
void SetCornerPixels(const SceneData& scene, const SceneLayout& layout, uint8_t keep,
                     PixelMask& mask) {
    for (int32_t y = 0; y < scene.corner.height; ++y) {
        for (int32_t x = 0; x < scene.corner.width; ++x) {
            int32_t sx = layout.corner.x + x;
            int32_t sy = layout.corner.y + y;
            // Sprite pixels off the frame are skipped; LayoutFor gives a negative corner position
            // when the sprite and its margin are larger than the frame.
            if (sx < 0 || sy < 0 || sx >= mask.width || sy >= mask.height) continue;
            if (scene.corner.At(x, y) != CornerKey)
                mask.keep[static_cast<size_t>(sy) * mask.width + sx] = keep;
        }
    }
}

}  // namespace

// Six steps and one cell make 6 x 60 + 51 = 411 wide, two steps and one cell 2 x 70 + 62 = 202
// high, gaps between cells included. A pointer at (245, 170) puts the block at (40, 70), over part
// of the animation frame at (50, 50). Near an edge the area runs off the frame, so its users must
// clip it.
Rect BlockArea(int32_t mouseX, int32_t mouseY) {
    return Rect{mouseX - BlockLeft, mouseY - BlockTop, (BlockColumns - 1) * ColumnStep + FrameWidth,
                (BlockRows - 1) * RowStep + FrameHeight};
}

Rect CellArea(int32_t mouseX, int32_t mouseY, int32_t column, int32_t row) {
    return Rect{mouseX - BlockLeft + ColumnStep * column, mouseY - BlockTop + RowStep * row,
                FrameWidth, FrameHeight};
}

SceneLayout LayoutFor(const SceneData& scene, int32_t frameWidth, int32_t frameHeight) {
    SceneLayout layout;
    layout.frameWidth = frameWidth;
    layout.frameHeight = frameHeight;
    layout.sweepBand = Rect{0, 0, frameWidth, scene.sweeping.height};
    layout.rawFrame = Rect{RawFramePosition, RawFramePosition, FrameWidth, FrameHeight};
    layout.corner = Rect{frameWidth - scene.corner.width - CornerMargin,
                         frameHeight - scene.corner.height - CornerMargin, scene.corner.width,
                         scene.corner.height};
    return layout;
}

// Clips the area to the mask: the block for a pointer at (10, 20) starts at (-195, -80) and clears
// columns 0 to 215 and rows 0 to 121.
void Exclude(PixelMask& mask, const Rect& area) {
    for (int32_t y = std::max(area.y, 0); y < std::min(area.y + area.height, mask.height); ++y)
        for (int32_t x = std::max(area.x, 0); x < std::min(area.x + area.width, mask.width); ++x)
            mask.keep[static_cast<size_t>(y) * mask.width + x] = 0;
}

PixelMask EveryPixel(const RgbImage& image) {
    PixelMask every;
    every.width = image.width;
    every.height = image.height;
    every.keep.assign(image.pixels.size(), 1);
    return every;
}

int64_t CountKept(const PixelMask& mask) {
    return std::count(mask.keep.begin(), mask.keep.end(), 1);
}

int64_t CountKept(const PixelMask& mask, const Rect& area) {
    int64_t count = 0;
    for (int32_t y = std::max(area.y, 0); y < std::min(area.y + area.height, mask.height); ++y)
        for (int32_t x = std::max(area.x, 0); x < std::min(area.x + area.width, mask.width); ++x)
            count += mask.keep[static_cast<size_t>(y) * mask.width + x];
    return count;
}

PixelMask SteadyPixels(const SceneData& scene, const SceneLayout& layout, int32_t mouseX,
                       int32_t mouseY, CornerPixels corner) {
    PixelMask mask = Everything(layout);
    Exclude(mask, layout.sweepBand);
    Exclude(mask, layout.rawFrame);
    Exclude(mask, BlockArea(mouseX, mouseY));
    // Must come after the exclusions: the block may lie under the corner sprite, and its Exclude
    // clears those pixels too, so Keep has to set the opaque ones again. With the pointer at (479,
    // 271) the block starts at (274, 171) and reaches past the bottom right corner of a 480 x 272
    // frame.
    SetCornerPixels(scene, layout, corner == CornerPixels::Keep, mask);
    return mask;
}

PixelMask UncoveredPixels(const SceneData& scene, const SceneLayout& layout) {
    PixelMask mask = Everything(layout);
    Exclude(mask, layout.sweepBand);
    Exclude(mask, layout.rawFrame);
    SetCornerPixels(scene, layout, 0, mask);
    return mask;
}

// Sizes are checked first since both pictures are read at the same coordinates. Each differing
// pixel is counted, but only the first five in reading order are written out. A mask that keeps
// nothing gives the empty string, as a match does; CountKept tells the two apart.
std::string CompareColours(const RgbImage& shown, const RgbImage& expected, const PixelMask& mask) {
    if (shown.width != expected.width || shown.height != expected.height)
        return "sizes differ: " + std::to_string(shown.width) + " x " +
               std::to_string(shown.height) + " shown, " + std::to_string(expected.width) + " x " +
               std::to_string(expected.height) + " expected";
    int64_t differing = 0;
    std::string first;
    for (int32_t y = 0; y < shown.height; ++y) {
        for (int32_t x = 0; x < shown.width; ++x) {
            if (!mask.keep[static_cast<size_t>(y) * mask.width + x]) continue;
            if (shown.At(x, y) == expected.At(x, y)) continue;
            if (differing++ < ShownDifferences)
                first += " (" + std::to_string(x) + "," + std::to_string(y) + ") shows " +
                         Hex(shown.At(x, y)) + " instead of " + Hex(expected.At(x, y)) + ";";
        }
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " of " + std::to_string(CountKept(mask)) +
           " compared pixels differ, first:" + first;
}

std::string ForeignColours(const SceneData& scene, const RgbImage& shown) {
    std::unordered_set<uint32_t> palette(std::begin(scene.colours), std::end(scene.colours));
    int64_t foreign = 0;
    std::string first;
    for (int32_t y = 0; y < shown.height; ++y) {
        for (int32_t x = 0; x < shown.width; ++x) {
            if (palette.count(shown.At(x, y)) != 0) continue;
            if (foreign++ < ShownDifferences)
                first += " (" + std::to_string(x) + "," + std::to_string(y) + ") " +
                         Hex(shown.At(x, y)) + ";";
        }
    }
    if (foreign == 0) return "";
    return std::to_string(foreign) +
           " pixels show colours that are not in the palette, first:" + first;
}

std::vector<ViewPosition> FindViews(const SceneData& scene, const RgbImage& shown,
                                    const PixelMask& mask, int32_t xFrom, int32_t xTo,
                                    int32_t yFrom, int32_t yTo) {
    // Compared in a fixed random order, so that a wrong position fails on its
    // first few pixels even where the map has large plain areas.
    std::vector<ViewPosition> samples;
    for (int32_t y = 0; y < mask.height; ++y)
        for (int32_t x = 0; x < mask.width; ++x)
            if (mask.keep[static_cast<size_t>(y) * mask.width + x]) samples.push_back({x, y});
    std::shuffle(samples.begin(), samples.end(), std::mt19937(20240611));

    // Limits the range to views that lie wholly in the map, as MapPixel needs: a picture 480 wide
    // on a map of 1000 pixels leaves viewX 0 to 520. If the picture is larger than the map, the
    // upper limit turns negative and the loops find nothing.
    xFrom = std::max(xFrom, 0);
    yFrom = std::max(yFrom, 0);
    xTo = std::min(xTo, scene.MapPixelWidth() - shown.width);
    yTo = std::min(yTo, scene.MapPixelHeight() - shown.height);
    std::vector<ViewPosition> found;
    // With no pixel to compare, each view tried would count as a match.
    if (samples.empty()) return found;
    for (int32_t viewY = yFrom; viewY <= yTo; ++viewY) {
        for (int32_t viewX = xFrom; viewX <= xTo; ++viewX) {
            bool same = true;
            for (const ViewPosition& p : samples) {
                if (shown.At(p.x, p.y) !=
                    scene.colours[MapPixel(scene, viewX + p.x, viewY + p.y)]) {
                    same = false;
                    break;
                }
            }
            if (same) found.push_back({viewX, viewY});
        }
    }
    return found;
}

std::string Describe(const std::vector<ViewPosition>& positions) {
    if (positions.empty()) return "nowhere";
    std::string text;
    for (size_t i = 0; i < positions.size() && i < 8; ++i)
        text += (i ? ", (" : "(") + std::to_string(positions[i].x) + ", " +
                std::to_string(positions[i].y) + ")";
    // Eleven positions print as the first eight and "and 3 more".
    if (positions.size() > 8) text += " and " + std::to_string(positions.size() - 8) + " more";
    return text;
}

std::vector<int32_t> FramesInCell(const SceneData& scene, const RgbImage& shown,
                                  const PixelMask& mask, const Rect& cell, ViewPosition view) {
    std::vector<int32_t> matching;
    // Each frame without a mismatch is returned. Pixels off the picture or dropped by the mask
    // decide nothing, so a fully hidden cell returns all ten frames and a partly hidden one may
    // return several.
    for (int32_t frame = 0; frame < FrameCount; ++frame) {
        bool same = true;
        for (int32_t y = 0; y < FrameHeight && same; ++y) {
            for (int32_t x = 0; x < FrameWidth; ++x) {
                int32_t sx = cell.x + x;
                int32_t sy = cell.y + y;
                if (sx < 0 || sy < 0 || sx >= shown.width || sy >= shown.height) continue;
                if (!mask.keep[static_cast<size_t>(sy) * mask.width + sx]) continue;
                uint8_t pixel = scene.frames[frame][static_cast<size_t>(y) * FrameWidth + x];
                // Where the frame's pixel is 0 the map must show through, taken at the view plus
                // the screen position, not the position in the cell.
                uint8_t index = pixel != 0 ? pixel : MapPixel(scene, view.x + sx, view.y + sy);
                if (shown.At(sx, sy) != scene.colours[index]) {
                    same = false;
                    break;
                }
            }
        }
        if (same) matching.push_back(frame);
    }
    return matching;
}
