/*
 * Paints the building, fort and paving tiles and stores what AddTile returns for them in the set's
 * catalogue. A painter begins with a pattern computed from coordinates and hashes, then lays boxes
 * and single pixels over it, so later strokes win and their order matters. Richer tiles begin with
 * a plainer one: a door or window with its wall, the gate with the wall across, the well with
 * paving. The painters share no state; AddBuildingTiles calls them and is the way in from outside.
 */
#include "tools/art/default_data_parts.h"

namespace default_data {

namespace {

// The values double as indexes: AddBuildingTiles stores a piece under its number, and the map
// builder picks 0, 1 or 2 for left, middle and right.
enum Piece { LeftPiece = 0, MiddlePiece = 1, RightPiece = 2 };

constexpr int SlateRamp = Grey;
constexpr int SlateLift = -2;

void Put(Tile& tile, int x, int y, int colour) {
    if (x >= 0 && x < TileSide && y >= 0 && y < TileSide) tile[y * TileSide + x] = static_cast<uint8_t>(colour);
}

// Both corners are inclusive, so 0 to 15 covers sixteen pixels. Swapped corners draw nothing.
void Box(Tile& tile, int x0, int y0, int x1, int y1, int colour) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) Put(tile, x, y, colour);
}

// Rounded shingles in staggered courses of four lines on a ramp (terracotta
// or slate), lighter toward the ridge. A ridge piece has the ridge along its
// top; an eave piece ends in a dark overhang.
Tile RoofTile(int ramp, int lift, Piece piece, bool ridge, bool eave) {
    Tile tile = PaintTile([&](int x, int y) {
        // The added 1 puts the dark gap line (row 3) at y = 2, 6, 10 and 14. At y = 15 it gives
        // row 0 of course 4, and y = 0 of the tile below gives row 1 of course 0. Both courses are
        // even, so stacked roof tiles join without a break.
        int row = (y + 1) & 3;
        int course = (y + 1) >> 2;
        int across = (x + (course & 1) * 2) & 3;  // column within the shingle
        static const int body[4] = {11, 10, 9, 8};
        int colour = ramp + body[row];
        if (across == 0 && row > 0) colour = ramp + 7;
        // Comes after the column test, so on the gap line this choice replaces that one.
        if (row == 3) colour = (across == 0 || across == 3) ? ramp + 4 : ramp + 7;
        if (y < 5) colour += 1;
        if (y > 10) colour -= 1;
        // The sum has to stay within the ramp. The darkest case is the gap line at y = 14 on
        // slate: 4 - 1 - 2 = 1.
        colour += lift;
        return colour;
    });
    if (ridge) {
        Box(tile, 0, 0, 15, 0, ramp + 3);
        Box(tile, 0, 1, 15, 1, ramp + 13);
        Box(tile, 0, 2, 15, 2, ramp + 7);
    }
    if (eave) {
        Box(tile, 0, 14, 15, 14, ramp + 4);
        Box(tile, 0, 15, 15, 15, ramp + 2);
    }
    if (piece == LeftPiece) {
        Box(tile, 0, 0, 0, 15, ramp + 2);
        // The inner edge line starts below a ridge's top line and stops at 13, above the two
        // overhang lines, while the outer line just drawn runs the full height.
        Box(tile, 1, ridge ? 1 : 0, 1, eave ? 13 : 15, ramp + 12);
    }
    if (piece == RightPiece) {
        Box(tile, 15, 0, 15, 15, ramp + 2);
        Box(tile, 14, ridge ? 1 : 0, 14, eave ? 13 : 15, ramp + 6);
    }
    return tile;
}

Tile ChimneyRoof() {
    // The chimney stands on a right-hand end piece, which is why PlaceHouse can use it in place of
    // piece 2.
    Tile tile = RoofTile(Roof, 0, RightPiece, true, true);
    Box(tile, 8, 0, 12, 8, Roof + 4);
    Box(tile, 8, 0, 8, 8, Roof + 7);
    Box(tile, 12, 0, 12, 8, Roof + 2);
    for (int y = 2; y <= 8; y += 3) Box(tile, 9, y, 11, y, Roof + 3);
    // The cap is one pixel wider than the shaft on each side and covers its top two rows; the
    // darker opening then goes over the cap's upper row.
    Box(tile, 7, 0, 13, 1, Grey + 5);
    Box(tile, 8, 0, 12, 0, Grey + 3);
    Box(tile, 8, 9, 12, 9, Roof + 3);  // its shadow on the shingles
    return tile;
}

// Plaster between timber posts over a stone footing.
Tile HouseWall(Piece piece) {
    Tile tile = PaintTile([&](int x, int y) {
        int colour = Cream + 11;
        uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 400) >> 24;
        if (h < 30) colour = Cream + 10;
        if (h > 236) colour = Cream + 12;
        return colour;
    });
    Box(tile, 0, 0, 15, 0, Cream + 3);
    Box(tile, 0, 1, 15, 1, Cream + 7);
    Box(tile, 0, 2, 15, 2, Earth + 5);  // the beam under the eave
    for (int x = 0; x < TileSide; ++x) {
        // Joints fall at x = 6 and 14 here and at 2 and 10 on the row below, half a stone apart.
        // The period of 8 carries on into the neighbouring tile.
        bool joint = ((x + 2) & 7) == 0;
        Put(tile, x, 13, joint ? Stone + 5 : Stone + 9);
        Put(tile, x, 14, ((x + 6) & 7) == 0 ? Stone + 5 : Stone + 7);
        Put(tile, x, 15, Stone + 4);
    }
    if (piece == LeftPiece) {
        Box(tile, 0, 2, 0, 12, Earth + 3);
        Box(tile, 1, 2, 1, 12, Earth + 7);
    }
    if (piece == RightPiece) {
        Box(tile, 15, 2, 15, 12, Earth + 3);
        Box(tile, 14, 2, 14, 12, Earth + 5);
    }
    return tile;
}

void Window(Tile& tile, int glass, int glassLight) {
    Box(tile, 3, 4, 12, 11, Earth + 4);
    Box(tile, 4, 5, 11, 10, glass);
    Box(tile, 7, 5, 8, 10, Earth + 6);
    Box(tile, 4, 7, 11, 7, Earth + 6);
    Put(tile, 4, 5, glassLight);
    Put(tile, 5, 5, glassLight);
    Put(tile, 4, 6, glassLight);
    Put(tile, 9, 8, glassLight);
    Box(tile, 3, 11, 12, 11, Cream + 14);
    Box(tile, 4, 12, 11, 12, Earth + 5);
    for (int x = 4; x <= 11; x += 2) Put(tile, x, 11, (x & 2) ? Crimson + 10 : AccentPink);
}

Tile HouseWallWindow(Piece piece) {
    Tile tile = HouseWall(piece);
    Window(tile, LampLight, Glint);
    return tile;
}

Tile HouseWallDoor(Piece piece) {
    Tile tile = HouseWall(piece);
    Box(tile, 4, 3, 11, 15, Earth + 3);
    Box(tile, 5, 4, 10, 15, Earth + 7);
    Box(tile, 7, 4, 7, 15, Earth + 5);
    Box(tile, 5, 4, 10, 4, Earth + 5);
    Put(tile, 9, 10, Gold + 13);
    Put(tile, 9, 11, Gold + 8);
    // The step follows the door, whose panels also run down to row 15.
    Box(tile, 3, 15, 12, 15, Stone + 11);
    return tile;
}

// Ashlar: blocks of 8 by 4, every other course shifted by half a block.
int Ashlar(int x, int y, int body, uint32_t seed) {
    int course = y >> 2;
    int shifted = x + ((course & 1) ? 4 : 0);
    if ((y & 3) == 3) return Stone + 5;
    if ((shifted & 7) == 7) return Stone + 5;
    uint32_t h = Hash(static_cast<uint32_t>(shifted >> 3), static_cast<uint32_t>(course), seed);
    // The hash depends on the block and not the pixel, so a block has one shade from body - 1 to
    // body + 1. The lit top line adds one more, so a caller's body needs two steps of room above
    // it and one below.
    int colour = body + static_cast<int>(h % 3) - 1;
    if ((y & 3) == 0) colour += 1;
    return colour;
}

Tile KeepWall(Piece piece) {
    Tile tile{};
    // Asking for y + 1 moves the mortar lines to y = 2, 6, 10 and 14, clear of the dark bands
    // painted over rows 0, 1 and 15.
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) tile[y * TileSide + x] = static_cast<uint8_t>(Ashlar(x, y + 1, Stone + 9, 410));
    Box(tile, 0, 0, 15, 0, Stone + 3);
    Box(tile, 0, 1, 15, 1, Stone + 6);
    Box(tile, 0, 15, 15, 15, Stone + 4);
    if (piece == LeftPiece) Box(tile, 0, 0, 0, 15, Stone + 3);
    if (piece == RightPiece) Box(tile, 15, 0, 15, 15, Stone + 3);
    return tile;
}

Tile KeepWallWindow(Piece piece) {
    Tile tile = KeepWall(piece);
    // A tall arched window, lit from within.
    Box(tile, 5, 4, 10, 12, Stone + 12);
    Box(tile, 6, 4, 9, 11, Grey + 3);
    // Giving the outer corners the wall's body shade and the pixels beside them the surround's
    // shade turns the square head into an arch.
    Put(tile, 5, 4, Stone + 9);
    Put(tile, 10, 4, Stone + 9);
    Put(tile, 6, 4, Stone + 12);
    Put(tile, 9, 4, Stone + 12);
    Box(tile, 7, 6, 8, 11, LampLight);
    Box(tile, 7, 5, 8, 5, Ember + 10);
    Box(tile, 6, 8, 9, 8, Grey + 4);
    return tile;
}

Tile KeepWallDoor() {
    Tile tile = KeepWall(MiddlePiece);
    Box(tile, 3, 3, 12, 15, Stone + 12);
    Box(tile, 4, 5, 11, 15, Earth + 6);
    Box(tile, 5, 4, 10, 4, Earth + 6);
    Put(tile, 4, 4, Stone + 12);
    Put(tile, 11, 4, Stone + 12);
    for (int x = 5; x <= 10; x += 2) Box(tile, x, 5, x, 15, Earth + 4);
    Box(tile, 4, 8, 11, 8, Grey + 4);
    Box(tile, 4, 12, 11, 12, Grey + 4);
    Put(tile, 9, 10, Gold + 12);
    Put(tile, 6, 10, Gold + 12);
    return tile;
}

// The fort's wall seen from above and the south: the walk on top, the
// merlons at its outer edge, the ashlar face below in its own shadow.
Tile FortWallAcross() {
    Tile tile = PaintTile([&](int x, int y) {
        int colour;
        bool merlon = (x & 7) < 4;
        if (y == 0) colour = Stone + 3;
        else if (y == 1) colour = Stone + 8;
        else if (y <= 4) colour = (x & 3) == 0 && y == 3 ? Stone + 9 : Stone + 10;
        else if (y <= 7) colour = merlon ? (y == 5 ? Stone + 13 : Stone + 11) : Stone + 5;
        else if (y == 8) colour = Stone + 4;
        else colour = Ashlar(x, y - 9, Stone + 7, 420);
        return colour;
    });
    Box(tile, 0, 15, 15, 15, Stone + 3);
    return tile;
}

Tile FortWallDown() {
    Tile tile = PaintTile([&](int x, int y) {
        int colour = Stone + 10;
        if ((y & 3) == 0 && x > 4 && x < 11) colour = Stone + 9;
        bool merlon = (y & 7) < 4;
        if (x >= 1 && x <= 3) colour = merlon ? (x == 1 ? Stone + 13 : Stone + 11) : Stone + 5;
        if (x >= 12 && x <= 14) colour = merlon ? (x == 14 ? Stone + 7 : Stone + 9) : Stone + 5;
        if (x == 0 || x == 15) colour = Stone + 3;
        return colour;
    });
    return tile;
}

Tile FortTower() {
    Tile tile = PaintTile([&](int x, int y) {
        int colour;
        if (y >= 11) colour = Ashlar(x, y - 11, Stone + 8, 430);
        else {
            // The battlement is three pixels deep at the top and sides but two at the bottom (rows
            // 9 and 10), because the wall face begins at row 11.
            bool ring = x <= 2 || x >= 13 || y <= 2 || y >= 9;
            bool gap = ((x >= 5 && x <= 6) || (x >= 9 && x <= 10)) && (y <= 2 || y >= 9);
            bool gapSide = (y >= 4 && y <= 6) && (x <= 2 || x >= 13);
            if (ring && !gap && !gapSide) colour = (x <= 1 || y <= 1) ? Stone + 13 : Stone + 11;
            else if (ring) colour = Stone + 6;
            else colour = Stone + 7 - ((x + y) & 1);
        }
        return colour;
    });
    Box(tile, 0, 0, 15, 0, Stone + 4);
    Box(tile, 0, 0, 0, 15, Stone + 4);
    Box(tile, 15, 0, 15, 15, Stone + 3);
    Box(tile, 0, 15, 15, 15, Stone + 3);
    Box(tile, 7, 13, 8, 14, Grey + 2);  // arrow slit
    // A pennant on a pole in the middle of the roof.
    Box(tile, 7, 2, 7, 8, Earth + 3);
    Box(tile, 8, 2, 11, 2, Crimson + 11);
    Box(tile, 8, 3, 10, 3, Crimson + 9);
    Put(tile, 8, 4, Crimson + 7);
    Put(tile, 7, 1, Gold + 12);
    return tile;
}

Tile FortGate() {
    Tile tile = FortWallAcross();
    for (int y = 5; y <= 15; ++y)
        for (int x = 2; x <= 13; ++x) {
            // Doubled coordinates put the centre between columns 7 and 8: x = 7 gives -1 and x = 8
            // gives +1. The limits 64 and 100 are therefore radii of 4 and 5 pixels, doubled and
            // squared. From y = 10 down the straight sides, 4 to 11 and 3 to 12, carry on the same
            // widths.
            int dx = 2 * x + 1 - 16, dy = 2 * (y - 10);
            bool inArch = y >= 10 ? (x >= 4 && x <= 11) : dx * dx + dy * dy <= 64;
            bool inStones = y >= 10 ? (x >= 3 && x <= 12) : dx * dx + dy * dy <= 100;
            if (inArch) {
                int colour = Grey + 2;
                if ((x & 1) == 1 || y == 10 || y == 13) colour = Grey + 6;  // portcullis
                if (y == 15) colour = Stone + 6;
                Put(tile, x, y, colour);
            } else if (inStones) {
                Put(tile, x, y, dx + dy < 0 ? Stone + 12 : Stone + 9);
            }
        }
    return tile;
}

Tile Flagstone(int variant) {
    Tile tile = PaintTile([&](int x, int y) {
        int course = y >> 3;
        // Wrapping at 16 lets a slab cut by the tile's side match its other half next door: on an
        // odd course x = 12 gives 0 and x = 0 gives 4, both in slab 0.
        int shifted = (x + ((course & 1) ? 4 : 0)) & 15;
        int slab = shifted >> 3;
        int colour;
        if ((y & 7) == 7 || (shifted & 7) == 7) colour = Stone + 6;
        else {
            uint32_t h = Hash(static_cast<uint32_t>(slab), static_cast<uint32_t>(course), 440 + static_cast<uint32_t>(variant));
            colour = Stone + 9 + static_cast<int>(h % 2);
            if ((y & 7) == 0 || (shifted & 7) == 0) colour += 1;
            if ((Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 441) >> 27) == 0) colour -= 1;
        }
        return colour;
    });
    if (variant == 1) {  // one slab cracked across
        const int crack[][2] = {{1, 10}, {2, 10}, {3, 11}, {4, 11}, {5, 12}, {5, 13}};
        for (auto& c : crack) Put(tile, c[0], c[1], Stone + 6);
    }
    return tile;
}

Tile Well() {
    Tile tile = Flagstone(0);
    for (int y = 0; y < TileSide; ++y)
        for (int x = 0; x < TileSide; ++x) {
            // Half pixels again, with the centre between columns 7 and 8 but on row 8, where dy is
            // 0. The limits 64 and 144 are radii of 4 and 6 pixels. The 170 adds a thin dark rim,
            // which takes in x = 1 on row 8, where 13 * 13 = 169.
            int dx = 2 * x + 1 - 16, dy = 2 * y + 1 - 17;
            int d2 = dx * dx + dy * dy;
            if (d2 <= 64) Put(tile, x, y, (dx + dy < 0) ? Water + 4 : Water + 6);
            else if (d2 <= 144) Put(tile, x, y, dx + dy < -4 ? Stone + 12 : (dx + dy > 6 ? Stone + 7 : Stone + 10));
            else if (d2 <= 170) Put(tile, x, y, Stone + 4);
        }
    Put(tile, 6, 7, Water + 12);
    Put(tile, 7, 7, Water + 10);
    Box(tile, 2, 8, 13, 8, Earth + 7);
    Box(tile, 2, 9, 13, 9, Earth + 4);
    Box(tile, 8, 10, 8, 11, Earth + 9);
    Box(tile, 7, 12, 9, 12, Earth + 6);
    return tile;
}

}  // namespace

void AddBuildingTiles(TileSetData& set) {
    TileCatalog& catalog = set.catalog;
    for (int p = 0; p < 3; ++p) {
        Piece piece = static_cast<Piece>(p);
        // A house roof is one row deep, so ridge and eave share a tile; the keep's roof splits
        // them over two rows, ridge above eave.
        catalog.houseRoof[p] = AddTile(set, RoofTile(Roof, 0, piece, true, true));
        catalog.houseWallWindow[p] = AddTile(set, HouseWallWindow(piece));
        catalog.houseWallDoor[p] = AddTile(set, HouseWallDoor(piece));
        catalog.keepRoofRidge[p] = AddTile(set, RoofTile(SlateRamp, SlateLift, piece, true, false));
        catalog.keepRoof[p] = AddTile(set, RoofTile(SlateRamp, SlateLift, piece, false, true));
        catalog.keepWallWindow[p] = AddTile(set, KeepWallWindow(piece));
    }
    catalog.houseRoofChimney = AddTile(set, ChimneyRoof());
    catalog.keepWallDoor = AddTile(set, KeepWallDoor());
    catalog.fortWallAcross = AddTile(set, FortWallAcross());
    catalog.fortWallDown = AddTile(set, FortWallDown());
    catalog.fortTower = AddTile(set, FortTower());
    catalog.fortGate = AddTile(set, FortGate());
    for (int v = 0; v < 2; ++v) catalog.flagstone[v] = AddTile(set, Flagstone(v));
    catalog.well = AddTile(set, Well());
}

}  // namespace default_data
