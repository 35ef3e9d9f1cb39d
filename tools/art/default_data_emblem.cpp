/*
 * Draws a winged shield with a star and two waves and returns it as a Picture. MakeEmblem works on
 * one picture in layers: the left wing, its mirror image on the right, the shield over the wing
 * roots, and an outline at the end. The shape tests depend on coordinates alone, but some steps
 * read back colours already laid to decide where to paint, so the order of the layers matters.
 */
#include "tools/art/default_data_parts.h"

#include <algorithm>

namespace default_data {

namespace {

constexpr int Width = 96;
constexpr int Height = 64;
constexpr int ShieldTop = 4;
constexpr int ShieldShoulder = 28;  // where the sides start to curve in
constexpr int ShieldHalfWidth2 = 40;  // half pixels

// A heater shield: straight sides, then two arcs meeting in a point.
bool InShield(int x, int y) {
    if (y < ShieldTop) return false;
    // Doubled coordinates keep the shield symmetric about the line between columns 47 and 48: x =
    // 28 and x = 67 both give 39, just inside the limit of 40.
    int dx2 = std::abs(2 * x + 1 - Width);
    if (y <= ShieldShoulder) return dx2 <= ShieldHalfWidth2;
    int dy2 = 2 * y + 1 - 2 * ShieldShoulder;
    // An arc of radius 64 half pixels, moved inward by 24. Level with the shoulder it would give
    // 64 - 24 = 40, the straight width, so the sides join smoothly. At y = 56, dy2 is 57 and half
    // is 29 - 24 = 5, six pixels across.
    int half = SquareRoot(64 * 64 - int64_t{dy2} * dy2) - 24;
    return dx2 <= half;
}

int WingShade(int outerSide, int shaft, int edge) {
    if (edge) return Grey + 7;
    if (shaft) return Grey + 10;
    return outerSide ? Grey + 15 : Grey + 12;
}

// One feather: a capsule from root to tip, narrowing toward the tip. Sizes
// in sixteenths of a pixel; returns 0 outside, 1 inside, 2 on its shaft.
int InFeather(int rootX, int rootY, int tipX, int tipY, int rootRadius, int tipRadius, int x, int y) {
    int px = x * 16 + 8, py = y * 16 + 8;
    int64_t sx = tipX - rootX, sy = tipY - rootY;
    int64_t length2 = sx * sx + sy * sy;
    // How far along the feather the pixel's nearest axis point lies, in 1/256; clamping it rounds
    // both ends. Root and tip must differ, or length2 is zero.
    int64_t t = ((px - rootX) * sx + (py - rootY) * sy) * 256 / length2;
    t = std::max<int64_t>(0, std::min<int64_t>(256, t));
    int64_t cx = rootX + sx * t / 256, cy = rootY + sy * t / 256;
    int64_t dx = px - cx, dy = py - cy;
    int64_t radius = rootRadius + (tipRadius - rootRadius) * t / 256;
    int64_t d2 = dx * dx + dy * dy;
    if (d2 > radius * radius) return 0;
    return (d2 <= 7 * 7 && t > 20 && t < 230) ? 2 : 1;
}

void LeftWing(Picture& picture) {
    // Primaries from the lowest up, so each upper feather lies over the one below.
    for (int i = 6; i >= 0; --i) {
        int rootX = 33 * 16, rootY = (10 + 3 * i) * 16;
        int tipX = (5 + 4 * i) * 16, tipY = (5 + 9 * i) * 16;
        int tipRadius = 44, rootRadius = 72;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width / 2; ++x) {
                int here = InFeather(rootX, rootY, tipX, tipY, rootRadius, tipRadius, x, y);
                if (here == 0) continue;
                // The edge is judged against this feather alone and not the picture, so a dark
                // line also parts it from the feathers beneath.
                bool edge = false;
                for (int k = 0; k < 4; ++k) {
                    static const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                    if (InFeather(rootX, rootY, tipX, tipY, rootRadius, tipRadius, x + step[k][0], y + step[k][1]) == 0)
                        edge = true;
                }
                // The upper side of a feather catches the light.
                int64_t sx = tipX - rootX, sy = tipY - rootY;
                // A cross product with the feather's axis: positive on the upper, outer side,
                // since these feathers point left.
                int64_t side = sx * (y * 16 + 8 - rootY) - sy * (x * 16 + 8 - rootX);
                int shade = WingShade(side > 0, here == 2, edge);
                if ((i & 1) && !edge) shade -= 1;
                PutPixel(picture, x, y, shade);
            }
    }
    // Gold coverts over the roots.
    for (int i = 3; i >= 0; --i) {
        int rootX = 36 * 16, rootY = (9 + 5 * i) * 16;
        int tipX = (22 + 2 * i) * 16, tipY = (8 + 7 * i) * 16;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width / 2; ++x) {
                int here = InFeather(rootX, rootY, tipX, tipY, 64, 36, x, y);
                if (here == 0) continue;
                bool edge = InFeather(rootX, rootY, tipX, tipY, 64, 36, x, y + 1) == 0 ||
                            InFeather(rootX, rootY, tipX, tipY, 64, 36, x - 1, y) == 0;
                bool lit = InFeather(rootX, rootY, tipX, tipY, 64, 36, x, y - 1) == 0;
                PutPixel(picture, x, y, edge ? Gold + 5 : (lit ? Gold + 13 : Gold + 10));
            }
    }
}

void Shield(Picture& picture) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!InShield(x, y)) continue;
            // Distance to the rim, up to four pixels, and which way the rim lies.
            int rim = 4;
            bool rimAboveLeft = false;
            // Widens a square ring until it meets a pixel outside the shield. That ring is still
            // searched to its end, so rimAboveLeft does not depend on the scan order. In the field
            // rim stays 4.
            for (int d = 1; d <= 3 && rim == 4; ++d)
                for (int dy = -d; dy <= d; ++dy)
                    for (int dx = -d; dx <= d; ++dx) {
                        if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
                        if (!InShield(x + dx, y + dy)) {
                            if (d < rim) rim = d;
                            if (dx + dy < 0) rimAboveLeft = true;
                        }
                    }
            int colour;
            if (rim == 1) colour = Gold + 5;
            else if (rim <= 3) colour = rimAboveLeft ? Gold + 13 : Gold + 9;
            else {
                colour = Royal + 8 - (y - ShieldTop) / 14;
            }
            PutPixel(picture, x, y, colour);
        }
    // Inner line of the rim.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // This needs a second pass because the neighbours must have their colours first. Royal
            // + 3 is not gold, so the line cannot spread inward. Running before the star is drawn
            // keeps the line from circling the star too.
            int here = PixelAt(picture, x, y, CornerSpriteKey);
            if (here < Royal || here >= Royal + 16) continue;
            bool nextToRim = false;
            for (int k = 0; k < 4; ++k) {
                static const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                int there = PixelAt(picture, x + step[k][0], y + step[k][1], CornerSpriteKey);
                if (there >= Gold && there < Gold + 16) nextToRim = true;
            }
            if (nextToRim) PutPixel(picture, x, y, Royal + 3);
        }
    // The charge: a gold star, bevelled toward the light.
    const int starX = 48 * 16, starY = 23 * 16, outer = 12 * 16, inner = 5 * 16;
    for (int y = 8; y < 40; ++y)
        for (int x = 30; x < 66; ++x) {
            if (!InsideStar(starX, starY, outer, inner, x, y)) continue;
            int colour = Gold + 11;
            if (!InsideStar(starX, starY, outer, inner, x - 1, y - 1)) colour = Gold + 14;
            else if (!InsideStar(starX, starY, outer, inner, x + 1, y + 1)) colour = Gold + 7;
            else if (x >= 48) colour = Gold + 10;
            PutPixel(picture, x, y, colour);
        }
    // Two silver waves below it: the sea around the islands.
    static const int swell[12] = {0, 1, 2, 2, 2, 1, 0, -1, -2, -2, -2, -1};
    for (int band = 0; band < 2; ++band) {
        int base = 42 + band * 6;
        for (int x = 0; x < Width; ++x) {
            // Halving truncates toward zero, so a wave strays at most one pixel from its base. The
            // offset of 6 sets the second band half a period apart.
            int y = base + swell[(x + band * 6) % 12] / 2;
            for (int t = 0; t < 2; ++t) {
                int here = PixelAt(picture, x, y + t, CornerSpriteKey);
                // The field runs from Royal + 5 to Royal + 8 and the inner line is Royal + 3, so
                // this test lets the waves cross the field but not the line or the rim.
                if (here >= Royal + 4 && here < Royal + 16) PutPixel(picture, x, y + t, t == 0 ? Grey + 15 : Grey + 11);
            }
        }
    }
}

}  // namespace

Picture MakeEmblem() {
    Picture picture = BlankPicture(Width, Height, CornerSpriteKey);
    LeftWing(picture);
    // Column 0 goes to 95 and column 47 to 48. This has to come before the shield, whose right
    // half would otherwise be overwritten.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width / 2; ++x) PutPixel(picture, Width - 1 - x, y, PixelAt(picture, x, y, CornerSpriteKey));
    Shield(picture);
    OutlineShapes(picture, CornerSpriteKey, Outline);
    return picture;
}

}  // namespace default_data
