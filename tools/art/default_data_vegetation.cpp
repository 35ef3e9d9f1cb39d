#include "tools/art/default_data_parts.h"

namespace default_data {

namespace {

void Put(Tile& tile, int x, int y, int colour) {
    if (x >= 0 && x < TileSide && y >= 0 && y < TileSide) tile[y * TileSide + x] = static_cast<uint8_t>(colour);
}

// Darkens ground by a few shades within its own ramp.
void Shade(Tile& tile, int x, int y, int by) {
    if (x < 0 || x >= TileSide || y < 0 || y >= TileSide) return;
    uint8_t& p = tile[y * TileSide + x];
    int base = p & 0xF0;
    int shade = (p & 0x0F) - by;
    p = static_cast<uint8_t>(base + (shade < 1 ? 1 : shade));
}

// An ellipse of shadow on the ground; all sizes in half pixels.
void GroundShadow(Tile& tile, int cx2, int cy2, int rx2, int ry2, int by) {
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) {
            int64_t dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            if (dx * dx * ry2 * ry2 + dy * dy * rx2 * rx2 <= int64_t{rx2} * rx2 * ry2 * ry2) Shade(tile, x, y, by);
        }
}

// A round mass of leaves (or stone) lit from the upper left, with a bumpy rim.
// ramp is the base of a 16-shade ramp; light and dark bound the shades used.
void Ball(Tile& tile, int cx2, int cy2, int r2, int ramp, int dark, int light, uint32_t seed, bool leafy) {
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) {
            int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
            int bump = leafy ? (SmoothNoise(x, y, 3, 0, seed) - 128) / 50 : 0;
            int r = r2 + bump;
            int d2 = dx * dx + dy * dy;
            if (d2 > r * r) continue;
            // Height of the ball at this point, for a soft dome light.
            int z = SquareRoot(int64_t{r} * r - d2);
            int lit = (-dx * 5 - dy * 6 + z * 6) * 8 / (r * 10);  // about -8..8
            int shade = (dark + light) / 2 + lit * (light - dark) / 14;
            if (leafy) {
                int clump = SmoothNoise(x * 2, y * 2, 3, 0, seed + 7);
                if (clump > 190) shade += 1;
                if (clump < 50) shade -= 1;
            }
            if (d2 > (r - 2) * (r - 2) && dx + dy > 0) shade = dark;
            tile[y * TileSide + x] = static_cast<uint8_t>(ramp + Clamp(shade, dark, light));
        }
}

Tile Tree(int variant) {
    Tile tile = PlainTile(Meadow, 0);
    GroundShadow(tile, 19, 21, 13, 9, 3);
    for (int y = 10; y < 15; ++y) {
        Put(tile, 7, y, Earth + 5);
        Put(tile, 8, y, Earth + 3);
    }
    int r2 = variant == 2 ? 12 : 14;
    Ball(tile, 16, 14, r2, Leaf, 3, 12, 200 + static_cast<uint32_t>(variant), true);
    if (variant == 1) {  // apples
        const int fruit[][2] = {{5, 6}, {10, 4}, {9, 9}, {4, 10}, {12, 8}};
        for (auto& f : fruit) {
            Put(tile, f[0], f[1], Crimson + 9);
            Put(tile, f[0], f[1] - 1, Crimson + 13);
        }
    }
    if (variant == 3) {  // autumn
        for (auto& p : tile)
            if (p >= Leaf && p < Leaf + 16) p = static_cast<uint8_t>(Ember + (p - Leaf) * 3 / 4 + 1);
    }
    return tile;
}

Tile Pine(int variant) {
    Tile tile = PlainTile(Meadow, 0);
    GroundShadow(tile, 19, 26, 11, 5, 3);
    Put(tile, 7, 14, Earth + 4);
    Put(tile, 8, 14, Earth + 3);
    Put(tile, 7, 15, Earth + 4);
    Put(tile, 8, 15, Earth + 3);
    // Three tiers, each a triangle from its tip down to its skirt.
    const int tiers[3][3] = {{1, 6, 2}, {4, 10, 4}, {7, 14, 6}};  // top, bottom, half width at bottom
    for (auto& t : tiers) {
        for (int y = t[0]; y <= t[1]; ++y) {
            int half = (y - t[0]) * t[2] / (t[1] - t[0]) + (variant == 1 ? 1 : 0);
            for (int x = 8 - half - 1; x <= 7 + half; ++x) {
                int side = x - 7;  // negative on the lit side
                int shade = side < 0 ? 9 : 6;
                if (side <= -half + 1) shade = 11;
                if (x == 7 + half) shade = 4;
                if (y == t[1]) shade = 4;
                Put(tile, x, y, Leaf + shade);
            }
        }
    }
    return tile;
}

Tile Bush() {
    Tile tile = PlainTile(Meadow, 0);
    GroundShadow(tile, 18, 24, 10, 5, 3);
    Ball(tile, 16, 19, 9, Leaf, 4, 12, 230, true);
    const int berries[][2] = {{6, 8}, {9, 10}, {7, 12}, {10, 7}};
    for (auto& b : berries) Put(tile, b[0], b[1], Violet + 10);
    return tile;
}

Tile Boulder() {
    Tile tile = PlainTile(Meadow, 0);
    GroundShadow(tile, 19, 22, 12, 6, 3);
    Ball(tile, 15, 16, 11, Stone, 4, 13, 240, false);
    Put(tile, 5, 5, Stone + 14);
    Put(tile, 6, 5, Stone + 13);
    return tile;
}

Tile Palm(int variant) {
    Tile tile = PlainTile(Beach, 0);
    GroundShadow(tile, 20, 26, 12, 5, 2);
    // The trunk leans: x drifts right as it rises; rings every other pixel.
    int lean = variant == 0 ? 1 : -1;
    int crownX = 7, crownY = 5;
    for (int y = 15; y >= crownY; --y) {
        int x = 7 + lean * (15 - y) * (15 - y) / 60;
        crownX = x;
        Put(tile, x, y, (y & 1) ? Earth + 8 : Earth + 6);
        Put(tile, x + 1, y, (y & 1) ? Earth + 6 : Earth + 4);
    }
    // Fronds: arcs out of the crown that droop as they go.
    const int fronds[][2] = {{-6, -1}, {-5, -3}, {6, -1}, {5, -3}, {-3, 2}, {3, 2}, {0, -4}};
    for (auto& f : fronds) {
        for (int t = 0; t <= 6; ++t) {
            int x = crownX + f[0] * t / 6 + (f[0] > 0 ? 1 : 0);
            int y = crownY + f[1] * t / 6 + t * t / 12;
            Put(tile, x, y, Leaf + 9);
            Put(tile, x, y + 1, Leaf + 5);
        }
    }
    Put(tile, crownX, crownY + 1, Earth + 3);
    Put(tile, crownX + 1, crownY + 1, Earth + 4);
    Put(tile, crownX, crownY, Leaf + 11);
    return tile;
}

// Crops in rows across the tile: the pattern wraps, so fields of any size join.
Tile Wheat(int variant) {
    Tile tile = PaintTile([&](int x, int y) {
        int row = y & 3;
        uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y / 4), 300 + static_cast<uint32_t>(variant));
        int colour;
        if (row == 3) colour = Earth + 5 + ((h >> 30) == 0 ? 1 : 0);
        else if (row == 0) colour = (h & 3) == 0 ? Gold + 13 : Gold + 11;
        else if (row == 1) colour = Gold + 9 + ((h >> 8) & 1);
        else colour = Gold + 7;
        if (variant == 1 && row != 3) colour -= 1;
        return colour;
    });
    return tile;
}

Tile Cabbages() {
    Tile tile = PaintTile([&](int x, int y) {
        int row = y & 7;
        int dx = 2 * (x & 3) + 1 - 4, dy = 2 * row + 1 - 7;
        int colour = Earth + 5 + (((x + y) & 3) == 0 ? 1 : 0);
        if (row < 6 && dx * dx + dy * dy <= 18) {
            colour = Grass + 9 - (dx + dy) / 3;
            if (dx + dy > 2) colour = Grass + 5;
        }
        return colour;
    });
    return tile;
}

}  // namespace

void AddVegetationTiles(TileSetData& set) {
    TileCatalog& catalog = set.catalog;
    for (int v = 0; v < 4; ++v) catalog.tree[v] = AddTile(set, Tree(v));
    for (int v = 0; v < 2; ++v) catalog.pine[v] = AddTile(set, Pine(v));
    catalog.bush = AddTile(set, Bush());
    catalog.boulder = AddTile(set, Boulder());
    for (int v = 0; v < 2; ++v) catalog.palm[v] = AddTile(set, Palm(v));
    for (int v = 0; v < 2; ++v) catalog.wheat[v] = AddTile(set, Wheat(v));
    catalog.cabbages = AddTile(set, Cabbages());
}

}  // namespace default_data
