/*
 * Computes the ground tiles pixel by pixel from hashes and noise, appends them to a tile set and
 * notes their indices in its catalog. AddTerrainTiles drives the work: PlainTile fills a tile
 * through LevelShade and then decorates it, TransitionTile mixes two adjacent levels according to
 * its corner bits, and PathTile lays dirt over an undecorated meadow. Transitions and paths take
 * their untouched areas from the same shades at the same coordinates as the plain tiles, so the
 * ground pattern carries on from one tile to the next. The plain tiles must be added first,
 * because the other tables reuse their indices.
 */
#include "tools/art/default_data_parts.h"

namespace default_data {

namespace {

// Coordinates are wrapped by masking with Period - 1, which works only for a power of two. Other
// helpers here mask with a literal 15, so they also tie the tile side to 16.
constexpr int Period = TileSide;

// Wrapping before hashing lets callers look past the tile's edge: y = 16 hashes like y = 0, just
// as if the same tile were repeated there.
uint32_t PixelHash(int x, int y, uint32_t seed) {
    return Hash(static_cast<uint32_t>(x & (Period - 1)), static_cast<uint32_t>(y & (Period - 1)), seed);
}

// Over a 16-pixel tile x * 2 covers 32 and y * 4 covers 64, both whole multiples of the 32 passed
// as the period, so swells meet across tile edges. The result is Water + 3 to Water + 5.
int DeepSeaShade(int x, int y) {
    // Long, low swells: the noise is stretched along the rows.
    int swell = SmoothNoise(x * 2, y * 4, 16, 32, 11);
    int shade = Water + 4;
    if (swell > 176) shade += 1;
    if (swell < 64) shade -= 1;
    return shade;
}

int ShallowSeaShade(int x, int y) {
    // Faint, long ripples and a scatter of light flecks.
    int body = SmoothNoise(x * 2, y * 4, 16, 32, 21);
    int shade = Water + 8 + (body > 200 ? 1 : 0);
    // The top eight bits give 0 to 255, so roughly 6 pixels in 256 become flecks. A fleck replaces
    // the shade instead of adding to it, so it is equally bright on and off a ripple.
    uint32_t fleck = PixelHash(x, y, 23) >> 24;
    if (fleck < 6) shade = Water + 10;
    return shade;
}

int BeachShade(int x, int y) {
    int body = SmoothNoise(x, y, 8, Period, 31);
    // The noise moves the base by at most one and the grain below by two, so beach shades stay
    // within Sand + 7 to Sand + 13.
    int shade = Sand + 10 + (body > 180 ? 1 : 0) - (body < 70 ? 1 : 0);
    uint32_t grain = PixelHash(x, y, 32) >> 24;
    if (grain < 18) shade -= 2;
    else if (grain > 240) shade += 2;
    return shade;
}

int MeadowShade(int x, int y) {
    int body = SmoothNoise(x, y, 8, Period, 41);
    int shade = Grass + 8 + (body > 175 ? 1 : 0) - (body < 75 ? 1 : 0);
    uint32_t blade = PixelHash(x, y, 42) >> 24;
    // A blade is a dark pixel with a light one directly above it, so each pixel also asks whether
    // the one below is a blade. The bottom row asks the top row through the wrap in PixelHash.
    // Where both are blades, the dark shade wins.
    uint32_t bladeBelow = PixelHash(x, y + 1, 42) >> 24;
    if (blade < 26) shade = Grass + 6;
    else if (bladeBelow < 26) shade = Grass + 10;
    return shade;
}

// Rock: a lumpy surface, embossed (lit where it slopes toward the upper
// left), split by cracks along the borders of a few wrapped cells.
int RockHeight(int x, int y) {
    // RockShade asks for neighbours from -1 to 16, and the masks bring those back into the tile so
    // that the relief has no seam at its edges.
    return SmoothNoise(x & 15, y & 15, 8, Period, 53) + SmoothNoise(x & 15, y & 15, 4, Period, 54) / 2;
}

// Finds the distances to the nearest and second nearest of a grid of jittered points; where the
// two are almost equal, the pixel lies on a border between cells and becomes a crack. Away from
// cracks the shade is at least Stone + 8 - 3 - 1 = Stone + 4, so Stone + 3 occurs only in cracks,
// and DecorateRock relies on that to find them.
int RockShade(int x, int y) {
    constexpr int Cell = 8;
    int best = 1 << 30, second = 1 << 30;
    for (int cy = -1; cy <= 2; ++cy) {
        for (int cx = -1; cx <= 2; ++cx) {
            // Masking with 1 leaves four distinct cells that repeat every 16 pixels. Cell -1 gets
            // the same jitter as cell 1, so cracks continue across tile edges.
            uint32_t h = Hash(static_cast<uint32_t>((cx + 2) & 1), static_cast<uint32_t>((cy + 2) & 1), 51);
            int px = cx * Cell + 1 + static_cast<int>(h % 7);
            int py = cy * Cell + 1 + static_cast<int>((h >> 8) % 7);
            // Working in half pixels keeps the pixel centre, 2 * x + 1, a whole number.
            int dx = (2 * x + 1) - 2 * px, dy = (2 * y + 1) - 2 * py;
            int d = dx * dx + dy * dy;
            // A point exactly as far away as the best one falls to the second branch, so a tie
            // gives an edge of 0 and is drawn as a crack.
            if (d < best) {
                second = best;
                best = d;
            } else if (d < second) {
                second = d;
            }
        }
    }
    int slope = RockHeight(x - 1, y - 1) - RockHeight(x + 1, y + 1);
    int shade = Stone + 8 + Clamp(slope / 14, -3, 4);
    // For squared distances 25 and 49 this is 7 - 5 = 2, which only darkens the shade by one; for
    // 25 and 36 it is 1, a crack.
    int edge = SquareRoot(second) - SquareRoot(best);  // half pixels from the crack
    if (edge <= 1) return Stone + 3;
    if (edge <= 3) shade -= 1;
    return shade;
}

// Plain tiles and transitions both get their ground from here, which keeps them alike pixel for
// pixel. Any level not listed is drawn as rock.
int LevelShade(Level level, int x, int y) {
    switch (level) {
        case DeepSea: return DeepSeaShade(x, y);
        case ShallowSea: return ShallowSeaShade(x, y);
        case Beach: return BeachShade(x, y);
        case Meadow: return MeadowShade(x, y);
        default: return RockShade(x, y);
    }
}

// Drops pixels outside the tile, whereas At below wraps them round to the opposite side.
void Put(Tile& tile, int x, int y, int colour) {
    if (x >= 0 && x < TileSide && y >= 0 && y < TileSide) tile[y * TileSide + x] = static_cast<uint8_t>(colour);
}

int At(const Tile& tile, int x, int y) { return tile[(y & 15) * TileSide + (x & 15)]; }

// Decorations of the plain variants stay two pixels inside the tile.
void DecorateDeepSea(Tile& tile, int variant) {
    for (int wave = 0; wave < variant + 1; ++wave) {
        uint32_t h = Hash(static_cast<uint32_t>(variant), static_cast<uint32_t>(wave), 61);
        // x is 2 to 9 and y is 3 to 12, so the crest, five pixels wide and two high, ends at
        // column 13 and row 13 at the latest.
        int x = 2 + static_cast<int>(h % 8), y = 3 + static_cast<int>((h >> 8) % 10);
        Put(tile, x, y + 1, Water + 7);
        Put(tile, x + 1, y, Water + 9);
        Put(tile, x + 2, y, Water + 10);
        Put(tile, x + 3, y, Water + 9);
        Put(tile, x + 4, y + 1, Water + 7);
        Put(tile, x + 1, y + 1, Water + 3);
        Put(tile, x + 2, y + 1, Water + 3);
        Put(tile, x + 3, y + 1, Water + 3);
    }
}

void DecorateShallowSea(Tile& tile, int variant) {
    for (int glint = 0; glint < variant + 1; ++glint) {
        uint32_t h = Hash(static_cast<uint32_t>(variant), static_cast<uint32_t>(glint), 62);
        // Both start at 3 and reach 12, which leaves room for the dimmer pixel on either side.
        int x = 3 + static_cast<int>(h % 10), y = 3 + static_cast<int>((h >> 8) % 10);
        Put(tile, x, y, Water + 14);
        Put(tile, x - 1, y, Water + 11);
        Put(tile, x + 1, y, Water + 11);
    }
}

void DecorateBeach(Tile& tile, int variant) {
    if (variant == 1) {  // a shell
        Put(tile, 6, 6, Ember + 13);
        Put(tile, 7, 6, Ember + 14);
        Put(tile, 6, 7, Ember + 11);
        Put(tile, 7, 7, Ember + 12);
        Put(tile, 8, 7, Sand + 7);
        Put(tile, 11, 11, Cream + 14);
        Put(tile, 12, 11, Sand + 7);
    } else if (variant == 2) {  // wind ripples
        // Draws rows 4 and 8. x / 3 changes every three columns, so each ripple steps between two
        // heights: columns 3 to 5 lie one pixel lower than columns 6 to 8.
        for (int row = 4; row <= 11; row += 4)
            for (int x = 3; x <= 12; ++x) Put(tile, x, row + ((x / 3) & 1), Sand + 8);
    } else if (variant == 3) {  // pebbles
        const int spots[][2] = {{4, 5}, {10, 4}, {7, 10}, {12, 12}};
        for (auto& s : spots) {
            Put(tile, s[0], s[1], Stone + 10);
            Put(tile, s[0] + 1, s[1], Stone + 8);
            Put(tile, s[0], s[1] + 1, Sand + 7);
            Put(tile, s[0] + 1, s[1] + 1, Sand + 7);
        }
    }
}

void Flower(Tile& tile, int x, int y, int petal) {
    Put(tile, x, y, AccentYellow);
    Put(tile, x - 1, y, petal);
    Put(tile, x + 1, y, petal);
    Put(tile, x, y - 1, petal);
    Put(tile, x, y + 1, petal);
}

void DecorateMeadow(Tile& tile, int variant) {
    if (variant == 1) {
        Flower(tile, 4, 5, White);
        Flower(tile, 11, 4, White);
        Flower(tile, 8, 11, AccentPink);
        Flower(tile, 3, 12, White);
    } else if (variant == 2) {  // tall tufts
        const int spots[][2] = {{4, 6}, {10, 5}, {7, 12}, {12, 11}};
        for (auto& s : spots) {
            Put(tile, s[0], s[1], Grass + 11);
            Put(tile, s[0] - 1, s[1] + 1, Grass + 9);
            Put(tile, s[0] + 1, s[1] + 1, Grass + 10);
            Put(tile, s[0], s[1] + 1, Grass + 5);
            Put(tile, s[0] - 1, s[1] + 2, Grass + 5);
            Put(tile, s[0] + 1, s[1] + 2, Grass + 5);
        }
    } else if (variant == 3) {
        Flower(tile, 5, 9, White);
        Flower(tile, 11, 8, Violet + 11);
        Put(tile, 8, 4, Stone + 10);
        Put(tile, 9, 4, Stone + 7);
        Put(tile, 8, 5, Grass + 5);
        Put(tile, 9, 5, Grass + 5);
    }
}

void DecorateRock(Tile& tile, int variant) {
    if (variant == 1) {  // moss in the cracks
        // Reads the cracks that RockShade has already drawn, so the tile must be filled first. The
        // top two hash bits are nonzero in three cases out of four, which leaves some crack pixels
        // bare.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x)
                if (At(tile, x, y) == Stone + 3 && (Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 71) >> 30) != 0)
                    Put(tile, x, y, Grass + 5);
    } else if (variant == 2) {  // a crack across
        // The remainder keeps the crack within rows 7 to 9: x = 3 gives 15 / 7 = 2 and row 9, x =
        // 5 gives 25 / 7 = 3 and row 7.
        for (int x = 3; x < 13; ++x) Put(tile, x, 7 + ((x * 5) / 7) % 3, Stone + 2);
    } else if (variant == 3) {  // pebbles
        const int spots[][2] = {{5, 4}, {10, 9}, {4, 11}};
        for (auto& s : spots) {
            Put(tile, s[0], s[1], Stone + 12);
            Put(tile, s[0] + 1, s[1] + 1, Stone + 4);
        }
    }
}

// Transition between level low (corner bit clear) and low + 1 (bit set). The
// border follows the bilinear blend of the corners, roughened by a noise that
// wraps with the tile; along a tile edge the blend depends on that edge's two
// corners only, so neighbouring tiles meet at the same place.
Tile TransitionTile(int low, int corners) {
    Tile tile{};
    bool topLeft = corners & CornerTopLeft, topRight = corners & CornerTopRight;
    bool bottomLeft = corners & CornerBottomLeft, bottomRight = corners & CornerBottomRight;
    bool saddle = (corners == (CornerTopLeft | CornerBottomRight)) || (corners == (CornerTopRight | CornerBottomLeft));
    // Indexed by the lower level, so low must be 0 to 3; an additional level needs an additional
    // entry here. Larger values make the border wander further.
    static const int roughness[] = {56, 40, 44, 36};
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            int u = x * 16 + 8, v = y * 16 + 8;  // pixel centre in 1/256 of the tile
            int blend;
            // With two opposite corners set, the plain blend is about 128 in the middle, and the
            // noise alone would decide whether the upper level connects. At x = y = 7 with top
            // left and bottom right set, the larger low corner is 136 * 120 = 16320, so blend is
            // 256 - 63 = 193, well inside the upper level.
            if (saddle) {
                // The upper level joins across the saddle: one minus the larger low corner.
                int a = topLeft ? 0 : (256 - u) * (256 - v);
                int b = topRight ? 0 : u * (256 - v);
                int c = bottomLeft ? 0 : (256 - u) * v;
                int d = bottomRight ? 0 : u * v;
                int most = a;
                if (b > most) most = b;
                if (c > most) most = c;
                if (d > most) most = d;
                blend = 256 - (most >> 8);
            } else {
                // The four weights add up to 65536, so the shift gives 0 to 256. With only the top
                // left corner set, pixel (0, 0) gets 248 * 248 >> 8 = 240.
                blend = ((topLeft ? (256 - u) * (256 - v) : 0) + (topRight ? u * (256 - v) : 0) +
                         (bottomLeft ? (256 - u) * v : 0) + (bottomRight ? u * v : 0)) >> 8;
            }
            int rough = SmoothNoise(x, y, 4, Period, 80 + static_cast<uint32_t>(low)) - 128;
            int fine = SmoothNoise(x, y, 2, Period, 90 + static_cast<uint32_t>(low)) - 128;
            // The sign of d picks the level and its size tells how far the pixel is from the
            // border. For low = DeepSea, blend 150, rough -64 and fine 0 give 22 - 28 = -6, so
            // this pixel falls on the deep side, within the lip.
            int d = blend - 128 + rough * roughness[low] / 128 + fine * 12 / 128;
            int colour;
            switch (low) {
                case DeepSea:  // the shelf: a lighter lip on the deep side
                    // The bands are measured in blend units, not pixels. Across a straight border
                    // the blend changes by 16 per pixel, so a band of 14 is about one pixel wide
                    // before roughening.
                    if (d >= 0) colour = LevelShade(ShallowSea, x, y);
                    else colour = d > -14 ? Water + 6 : (d > -28 ? Water + 5 : LevelShade(DeepSea, x, y));
                    break;
                case ShallowSea:  // surf on the water, wet sand on the beach
                    if (d < 0) colour = d > -12 ? Water + 15 : (d > -24 ? Water + 12 : LevelShade(ShallowSea, x, y));
                    else colour = d < 14 ? Sand + 7 : (d < 26 ? Sand + 8 : LevelShade(Beach, x, y));
                    break;
                case Beach:  // a dark lip of turf over a shaded sand edge
                    if (d < 0) colour = d > -10 ? Sand + 8 : LevelShade(Beach, x, y);
                    else colour = d < 10 ? Grass + 5 : (d < 18 ? Grass + 6 : LevelShade(Meadow, x, y));
                    break;
                default:  // rock rising from the meadow
                    if (d < 0) colour = d > -10 ? Grass + 5 : LevelShade(Meadow, x, y);
                    else colour = d < 12 ? Stone + 4 : (d < 22 ? Stone + 6 : LevelShade(Rock, x, y));
                    break;
            }
            tile[y * TileSide + x] = static_cast<uint8_t>(colour);
        }
    }
    return tile;
}

// Dirt path on meadow, four pixels either side of the tile's middle, from the
// middle out to each connected side.
bool OnPath(int sides, int x, int y) {
    int dx = 2 * x + 1 - TileSide, dy = 2 * y + 1 - TileSide;  // half pixels from the middle
    // Only the noise coordinates are wrapped; dx and dy are not. PathTile also asks about pixels
    // just outside the tile, and there a connected arm simply runs on, so no rim is drawn across
    // the path where it leaves.
    int wobble = (SmoothNoise(x & 15, y & 15, 4, Period, 95) - 128) * 3 / 128;
    int half = 10 + wobble;
    // The disc in the middle rounds off bends and gives a path with a single connected side a
    // round end.
    if (dx * dx + dy * dy <= half * half) return true;
    bool across = dy >= -half && dy <= half;
    bool along = dx >= -half && dx <= half;
    if ((sides & SideNorth) && along && dy <= 0) return true;
    if ((sides & SideSouth) && along && dy >= 0) return true;
    if ((sides & SideWest) && across && dx <= 0) return true;
    if ((sides & SideEast) && across && dx >= 0) return true;
    return false;
}

Tile PathTile(int sides) {
    Tile tile = PlainTile(Meadow, 0);
    for (int y = 0; y < TileSide; ++y) {
        for (int x = 0; x < TileSide; ++x) {
            bool inside = OnPath(sides, x, y);
            bool rim = false;
            for (int k = 0; k < 4; ++k) {
                static const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                // A pixel is rim if any of its four neighbours is on the other side of the border,
                // so the border is marked both in the dirt and in the grass.
                if (OnPath(sides, x + step[k][0], y + step[k][1]) != inside) rim = true;
            }
            if (inside) {
                int body = SmoothNoise(x, y, 4, Period, 96);
                int colour = Earth + 10 + (body > 170 ? 1 : 0) - (body < 80 ? 1 : 0);
                uint32_t grit = PixelHash(x, y, 97) >> 24;
                if (grit < 14) colour = Earth + 13;
                else if (grit > 244) colour = Earth + 7;
                // Comes after the grit so that stray grains do not break the darker edge.
                if (rim) colour = Earth + 8;
                tile[y * TileSide + x] = static_cast<uint8_t>(colour);
            } else if (rim) {
                tile[y * TileSide + x] = Grass + 5;
            }
        }
    }
    return tile;
}

}  // namespace

Tile PlainTile(Level level, int variant) {
    Tile tile{};
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) tile[y * TileSide + x] = static_cast<uint8_t>(LevelShade(level, x, y));
    // Variant 0 stays undecorated on every level. The two sea cases need the explicit test because
    // their loops draw variant + 1 shapes, which would be one for variant 0.
    switch (level) {
        case DeepSea: if (variant > 0) DecorateDeepSea(tile, variant); break;
        case ShallowSea: if (variant > 0) DecorateShallowSea(tile, variant); break;
        case Beach: DecorateBeach(tile, variant); break;
        case Meadow: DecorateMeadow(tile, variant); break;
        default: DecorateRock(tile, variant); break;
    }
    return tile;
}

// Appends the plain tiles, then the transitions, then the paths, so changing the loops or their
// order renumbers tiles.
void AddTerrainTiles(TileSetData& set) {
    TileCatalog& catalog = set.catalog;
    for (int level = 0; level < LevelCount; ++level)
        for (int variant = 0; variant < 4; ++variant)
            catalog.plain[level][variant] = AddTile(set, PlainTile(static_cast<Level>(level), variant));
    for (int low = 0; low < LevelCount - 1; ++low) {
        // No corner set is simply the lower level and all four set the upper one, so both reuse
        // plain tiles; only the 14 mixed cases are drawn.
        catalog.transition[low][0] = catalog.plain[low][0];
        catalog.transition[low][15] = catalog.plain[low + 1][0];
        for (int corners = 1; corners < 15; ++corners)
            catalog.transition[low][corners] = AddTile(set, TransitionTile(low, corners));
    }
    catalog.path[0] = catalog.plain[Meadow][0];
    for (int sides = 1; sides < 16; ++sides) catalog.path[sides] = AddTile(set, PathTile(sides));
}

}  // namespace default_data
