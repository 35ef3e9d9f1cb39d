#pragma once
// The pieces of the default data set, shared by the files that make them.
// Everything is integer arithmetic on fixed seeds, so every run yields the
// same bytes whatever the compiler or its floating-point settings.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/data_set_files.h"

namespace default_data {

// Palette layout. Most colours sit in ramps of 16 shades, darkest at +0 and
// lightest at +15, so art shades by adding an offset to a ramp's base.
constexpr uint8_t Black = 0;      // also the animation's transparent key
constexpr uint8_t Grey = 0;       // neutral grey: Grey + 1 to Grey + 15
constexpr uint8_t Water = 16;     // deep navy to foam
constexpr uint8_t Sand = 32;
constexpr uint8_t Grass = 48;
constexpr uint8_t Earth = 64;     // soil, wood, paths
constexpr uint8_t Leaf = 80;      // tree foliage, cooler than grass
constexpr uint8_t Roof = 96;      // terracotta
constexpr uint8_t Stone = 112;    // warm grey masonry and rock
constexpr uint8_t Gold = 128;
constexpr uint8_t Crimson = 144;
constexpr uint8_t Royal = 160;    // heraldic blue
constexpr uint8_t Violet = 176;
constexpr uint8_t Ember = 192;    // orange to skin
constexpr uint8_t Teal = 208;
constexpr uint8_t Cream = 224;    // plaster, canvas
constexpr uint8_t AccentRed = 240;
constexpr uint8_t AccentOrange = 241;
constexpr uint8_t AccentYellow = 242;
constexpr uint8_t AccentLime = 243;
constexpr uint8_t AccentGreen = 244;
constexpr uint8_t AccentSky = 245;
constexpr uint8_t AccentBlue = 246;
constexpr uint8_t AccentPink = 247;
constexpr uint8_t AccentPurple = 248;
constexpr uint8_t LampLight = 249;   // lit windows
constexpr uint8_t Glint = 250;       // near-white sparkle
constexpr uint8_t Outline = 251;     // the sprites' dark outline
constexpr uint8_t DeepShadow = 252;
// 253 and 254: SweepingSpriteKey and CornerSpriteKey (assets/data_set_files.h).
constexpr uint8_t White = 255;

constexpr int PaletteSize = 768;
std::array<uint8_t, PaletteSize> MakePalette();

// A picture of palette indices, rows top first, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Terrain levels at the map's vertices. A tile's four corners never span more
// than two neighbouring levels, so one transition tile per corner pattern joins
// any two terrains.
enum Level : int { DeepSea = 0, ShallowSea = 1, Beach = 2, Meadow = 3, Rock = 4, LevelCount = 5 };

// Corner bits of a transition tile: set where the corner has the upper level.
constexpr int CornerTopLeft = 1;
constexpr int CornerTopRight = 2;
constexpr int CornerBottomLeft = 4;
constexpr int CornerBottomRight = 8;

// Connection bits of a path tile: the sides its dirt reaches.
constexpr int SideNorth = 1;
constexpr int SideEast = 2;
constexpr int SideSouth = 4;
constexpr int SideWest = 8;

constexpr int TileSide = 16;
constexpr int TileShift = 4;
constexpr int TileBytes = TileSide * TileSide;

// Where each kind of tile landed in the set, for the map maker.
struct TileCatalog {
    int16_t plain[LevelCount][4];      // four textures of each uniform level
    int16_t transition[LevelCount - 1][16];  // [lower level][corner bits], bits 1..14 used
    int16_t path[16];                  // dirt on meadow, [side bits], 0 unused
    int16_t houseRoof[3];              // left, middle, right, ridge along the top
    int16_t houseRoofChimney;          // a right piece with a chimney
    int16_t houseWallWindow[3];        // left, middle, right
    int16_t houseWallDoor[3];
    int16_t keepRoofRidge[3];
    int16_t keepRoof[3];
    int16_t keepWallWindow[3];
    int16_t keepWallDoor;              // middle only
    int16_t fortWallAcross;            // runs east-west, face to the south
    int16_t fortWallDown;              // runs north-south
    int16_t fortTower;
    int16_t fortGate;                  // in an east-west wall
    int16_t flagstone[2];
    int16_t well;
    int16_t tree[4];                   // on meadow
    int16_t pine[2];
    int16_t bush;
    int16_t boulder;
    int16_t palm[2];                   // on beach
    int16_t wheat[2];
    int16_t cabbages;
    int16_t count;
};

struct TileSetData {
    std::vector<uint8_t> pixels;  // count tiles of TileBytes, line by line
    TileCatalog catalog;
};
TileSetData MakeTiles();

struct MapData {
    int width = 0;
    int height = 0;
    std::vector<int16_t> cells;  // rows top first
};
MapData MakeMap(const TileCatalog& catalog);

Picture MakeAirship();        // SweepingSpriteFile, SweepingSpriteKey around it
Picture MakeEmblem();         // CornerSpriteFile, CornerSpriteKey around it
constexpr int CoinFrames = 10;
constexpr int CoinFrameWidth = 51;
constexpr int CoinFrameHeight = 62;
std::vector<uint8_t> MakeCoinFrames();  // ten frames, Black around the coin

// Deterministic noise. Hash mixes integers into 32 well-spread bits;
// SmoothNoise is value noise in 0..255 on a lattice of `cell` pixels that
// repeats every `period` pixels (0: never), so tile textures can wrap.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t c);
int SmoothNoise(int x, int y, int cell, int period, uint32_t seed);

// Integer helpers for the drawings.
int SquareRoot(int64_t value);  // floor of the square root, 0 for negatives
int Clamp(int value, int low, int high);

// Tile painting, shared by the files that draw the tile set.
using Tile = std::array<uint8_t, TileBytes>;
int16_t AddTile(TileSetData& set, const Tile& tile);
// A tile whose pixel (x, y) is colourAt(x, y), painted row by row.
template <typename ColourAt>
Tile PaintTile(ColourAt colourAt) {
    Tile tile{};
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) tile[y * TileSide + x] = static_cast<uint8_t>(colourAt(x, y));
    return tile;
}
// The texture of a uniform level; variants differ only away from the tile's
// edges, so any of them joins the transitions.
Tile PlainTile(Level level, int variant);
void AddTerrainTiles(TileSetData& set);     // plain levels, transitions, paths
void AddVegetationTiles(TileSetData& set);  // trees, bushes, a boulder, crops
void AddBuildingTiles(TileSetData& set);    // houses, the keep, the fort, paving

// Picture painting, shared by the sprite makers.
Picture BlankPicture(int width, int height, uint8_t fill);
void PutPixel(Picture& picture, int x, int y, int colour);  // clipped
int PixelAt(const Picture& picture, int x, int y, int outside);
// Rings the picture's shapes with a one-pixel outline: every key pixel that
// touches a non-key pixel at a side takes the outline colour.
void OutlineShapes(Picture& picture, uint8_t key, uint8_t outline);
// Whether the centre of pixel (x, y) lies inside a convex polygon, its
// corners given in either winding.
bool InsideConvex(const int (*points)[2], int count, int x, int y);
// Inside a five-pointed star, one point straight up. Centre and radii are in
// sixteenths of a pixel; x and y name the pixel whose centre is tested.
bool InsideStar(int centreX16, int centreY16, int outer16, int inner16, int x, int y);

}  // namespace default_data
