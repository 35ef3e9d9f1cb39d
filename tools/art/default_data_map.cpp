/*
 * Builds the world map: heights become terrain levels at the cell corners, levels become tiles,
 * and then fort, villages, plants and paths are laid on top. MakeMap runs the steps in that order
 * on one MapWork, whose use array tells a later step which cells are still open. Builders and
 * plants take free ground, while paths may also clear plants. What looks random comes from hashes
 * and noise of coordinates with fixed seeds. A settlement or road that finds no room is left out,
 * and the rest goes on.
 */
#include <algorithm>
#include <queue>
#include <utility>

#include "tools/art/default_data_parts.h"

namespace default_data {

namespace {

constexpr int MapWidth = 192;
constexpr int MapHeight = 144;

// Centre and radii are in cells. The peak is a height on the scale that ShapeLand cuts into
// levels, where 0 is the shoreline and 420 the start of rock.
struct Island {
    int x, y, radiusX, radiusY, peak;
};
struct Hill {
    int x, y, radius, height;
};
struct Zone {  // kept flat meadow for a settlement
    int x0, y0, x1, y1;
};

// The world, by hand: one large island in the middle with the fort, four
// more in the corners of the sea, and a scatter of islets.
const Island islands[] = {
    {98, 70, 31, 22, 420},  {40, 34, 23, 16, 420},  {156, 30, 23, 15, 420}, {42, 108, 25, 17, 420},
    {154, 110, 25, 18, 420}, {104, 17, 7, 5, 360},  {14, 72, 5, 7, 340},    {180, 70, 5, 6, 340},
    {100, 128, 9, 5, 360},  {68, 128, 5, 4, 330},  {128, 92, 4, 4, 320},   {70, 48, 4, 3, 320},
    {122, 46, 3, 3, 300},   {20, 130, 4, 3, 320},  {176, 130, 4, 3, 320},  {60, 10, 4, 3, 320},
};
const Hill hills[] = {
    {74, 63, 10, 560}, {166, 24, 10, 560}, {168, 118, 9, 540}, {24, 30, 8, 520}, {60, 114, 7, 500}, {120, 66, 6, 460},
};

// houses is the number wanted: a village gets fewer when its lots run out. More than 3 also earns
// it three fields instead of one.
struct Village {
    int x, y, houses;
};
const Village villages[] = {
    {84, 77, 6}, {115, 80, 6}, {41, 37, 7}, {52, 27, 3}, {150, 35, 5}, {142, 27, 3},
    {42, 108, 7}, {26, 112, 3}, {146, 106, 6}, {160, 104, 3},
};
constexpr int FortWidth = 13;
constexpr int FortHeight = 9;
// The planned upper left corner of the walls; BuildFort may move it by up to seven cells each way.
constexpr int FortX = 91;
constexpr int FortY = 59;

// Later steps read these to see what they may take. Route passes over Free, PathCell and Planted;
// Structure, Plaza and Crop block it.
enum Use : uint8_t { Free, Structure, PathCell, Plaza, Crop, Planted };

struct Rect {
    int x, y, w, h;
};

// The map in the making: terrain levels at the vertices, the cells, and what
// each cell is used for.
struct MapWork {
    // Levels sit on the corners of cells, so there is one more per axis: cell (x, y) has the
    // corners (x, y) to (x + 1, y + 1).
    static constexpr int VertexWidth = MapWidth + 1;
    static constexpr int VertexHeight = MapHeight + 1;

    const TileCatalog* catalog = nullptr;
    std::vector<int> level = std::vector<int>(VertexWidth * VertexHeight, DeepSea);
    std::vector<int16_t> cells = std::vector<int16_t>(MapWidth * MapHeight, 0);
    std::vector<uint8_t> use = std::vector<uint8_t>(MapWidth * MapHeight, Free);
    std::vector<bool> door = std::vector<bool>(MapWidth * MapHeight, false);  // a path may end below it
    std::vector<Zone> zones;
    std::vector<Rect> plazas;
    std::vector<std::pair<int, int>> houseFronts;
    // The fort comes first if it found room, then the squares in village order. LayPaths links an
    // entry to earlier ones, so this order shapes the road net.
    std::vector<std::pair<int, int>> roadEnds;  // one per settlement: where roads meet it
};

constexpr int VertexWidth = MapWork::VertexWidth;
constexpr int VertexHeight = MapWork::VertexHeight;

int& LevelAt(MapWork& w, int vx, int vy) { return w.level[vy * VertexWidth + vx]; }
int CellIndex(int x, int y) { return y * MapWidth + x; }
bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < MapWidth && y < MapHeight; }

// All four corners at one level.
bool IsPlainLevel(MapWork& w, int x, int y, int level) {
    // The bounds test comes first so that callers may probe cells off the map and get false.
    // Without it, x = MapWidth would read past the end of its row.
    if (!Inside(x, y)) return false;
    return LevelAt(w, x, y) == level && LevelAt(w, x + 1, y) == level && LevelAt(w, x, y + 1) == level &&
           LevelAt(w, x + 1, y + 1) == level;
}

// Meadow at all four corners: the only ground that takes buildings and paths.
bool IsMeadow(MapWork& w, int x, int y) { return IsPlainLevel(w, x, y, Meadow); }

bool FreeMeadow(MapWork& w, const Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (!IsMeadow(w, x, y) || w.use[CellIndex(x, y)] != Free) return false;
    return true;
}

// Checks neither bounds nor what is there: callers test the ground first. A second call on a cell
// replaces the first, as with the gate in the fort's wall.
void Place(MapWork& w, int x, int y, int16_t tile, Use use) {
    w.cells[CellIndex(x, y)] = tile;
    w.use[CellIndex(x, y)] = use;
}

// A result of 1024 lies on the ellipse's edge and less lies inside: dx = 62 with radiusX = 124 and
// dy = 0 gives 512.
int Distance1024(int dx, int dy, int radiusX, int radiusY) {
    int64_t nx = int64_t{dx} * 1024 / radiusX, ny = int64_t{dy} * 1024 / radiusY;
    return SquareRoot(nx * nx + ny * ny);
}

void ShapeLand(MapWork& w) {
    // The zones must be filled before the heights, which read them. The fort's zone reaches one
    // cell beyond the ground BuildFort asks for at the planned place: x from 89 to 105 against 90
    // to 104.
    w.zones.push_back({FortX - 2, FortY - 2, FortX + FortWidth + 1, FortY + FortHeight + 2});
    for (const Village& village : villages)
        w.zones.push_back({village.x - 6, village.y - 5, village.x + 6, village.y + 5});
    for (int vy = 0; vy < VertexHeight; ++vy) {
        for (int vx = 0; vx < VertexWidth; ++vx) {
            // Warp the coordinates a little so that coasts wander.
            int wx = vx * 4 + (SmoothNoise(vx, vy, 12, 0, 1) - 128) * 24 / 128;
            int wy = vy * 4 + (SmoothNoise(vx, vy, 12, 0, 2) - 128) * 24 / 128;
            int height = -400;
            for (const Island& island : islands) {
                int d = Distance1024(wx - island.x * 4, wy - island.y * 4, island.radiusX * 4, island.radiusY * 4);
                // The full peak at the centre, 0 on the ellipse and negative beyond. The highest
                // island wins, so overlapping ones merge instead of adding up, and the floor of
                // -400 holds far from land.
                int h = island.peak * (1024 - d) / 1024;
                height = std::max(height, h);
            }
            for (const Hill& hill : hills) {
                int d = Distance1024(vx - hill.x, vy - hill.y, hill.radius, hill.radius);
                if (d < 1024) height += hill.height * (1024 - d) / 1024;
            }
            height += (SmoothNoise(vx, vy, 16, 0, 3) - 128) * 90 / 128;
            height += (SmoothNoise(vx, vy, 8, 0, 4) - 128) * 50 / 128;
            height += (SmoothNoise(vx, vy, 4, 0, 5) - 128) * 24 / 128;
            // The clamp range lies inside the meadow band of 70 to 419, and the test for height >
            // 0 keeps it from raising land out of the sea. The + 1 takes in the far corners of the
            // zone's last cells.
            for (const Zone& zone : w.zones)
                if (vx >= zone.x0 && vx <= zone.x1 + 1 && vy >= zone.y0 && vy <= zone.y1 + 1 && height > 0)
                    height = Clamp(height, 160, 360);
            int edge = std::min(std::min(vx, vy), std::min(VertexWidth - 1 - vx, VertexHeight - 1 - vy));
            // Comes after the clamp, so a zone cannot hold up land at the map's border. The cut
            // grows from 90 at seven vertices in to 630 at one, and the border itself is then set
            // to deep sea.
            if (edge < 8) height -= (8 - edge) * 90;
            int level = height < -90 ? DeepSea : height < 0 ? ShallowSea : height < 70 ? Beach : height < 420 ? Meadow : Rock;
            if (edge == 0) level = DeepSea;
            LevelAt(w, vx, vy) = level;
        }
    }
    // Neighbouring vertices (diagonals too) may differ by one level at most, so
    // each tile joins two levels: lower every vertex to its neighbours' + 1.
    bool changed = true;
    // Levels are only ever lowered here, so the loop ends. Sweeping forward and then backward lets
    // a change travel far in one round instead of one vertex at a time. A rock vertex beside
    // beach, for example, drops to meadow. LayTerrain relies on the result.
    while (changed) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < VertexWidth * VertexHeight; ++i) {
                int index = pass == 0 ? i : VertexWidth * VertexHeight - 1 - i;
                int vx = index % VertexWidth, vy = index / VertexWidth;
                int lowest = LevelAt(w, vx, vy);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = vx + dx, ny = vy + dy;
                        if (nx < 0 || ny < 0 || nx >= VertexWidth || ny >= VertexHeight) continue;
                        lowest = std::min(lowest, LevelAt(w, nx, ny) + 1);
                    }
                if (lowest < LevelAt(w, vx, vy)) {
                    LevelAt(w, vx, vy) = lowest;
                    changed = true;
                }
            }
        }
    }
}

void LayTerrain(MapWork& w) {
    for (int y = 0; y < MapHeight; ++y) {
        for (int x = 0; x < MapWidth; ++x) {
            int corners[4] = {LevelAt(w, x, y), LevelAt(w, x + 1, y), LevelAt(w, x, y + 1), LevelAt(w, x + 1, y + 1)};
            int low = *std::min_element(corners, corners + 4);
            int high = *std::max_element(corners, corners + 4);
            int16_t tile;
            if (low == high) {
                uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 500) % 100;
                static const int variantPercent[LevelCount] = {10, 5, 10, 9, 30};
                int variant = 0;
                // With an entry of 10, h = 7 gives variant 1 + 7 % 3 = 2, and h from 10 up keeps
                // variant 0.
                if (static_cast<int>(h) < variantPercent[low]) variant = 1 + static_cast<int>(h % 3);
                tile = w.catalog->plain[low][variant];
            } else {
                // After ShapeLand high is low + 1, so low and the set of higher corners are enough
                // to name the tile. The corners differ here, so the bits are neither empty nor all
                // four.
                int bits = (corners[0] == high ? CornerTopLeft : 0) | (corners[1] == high ? CornerTopRight : 0) |
                           (corners[2] == high ? CornerBottomLeft : 0) | (corners[3] == high ? CornerBottomRight : 0);
                tile = w.catalog->transition[low][bits];
            }
            w.cells[CellIndex(x, y)] = tile;
        }
    }
}

// A walled square with towers at the corners, a gate in the south wall and a
// keep in the courtyard.
void BuildFort(MapWork& w) {
    const int width = FortWidth, height = FortHeight;
    Rect best{0, 0, 0, 0};
    bool found = false;
    for (int radius = 0; radius < 8 && !found; ++radius)
        for (int dy = -radius; dy <= radius && !found; ++dy)
            for (int dx = -radius; dx <= radius && !found; ++dx) {
                if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                // Adds one clear cell at the left, right and top and two at the bottom, where the
                // road meets the gate. The margin is taken off again once a place is found.
                Rect r{FortX + dx - 1, FortY + dy - 1, width + 2, height + 3};
                if (FreeMeadow(w, r)) {
                    best = Rect{r.x + 1, r.y + 1, width, height};
                    found = true;
                }
            }
    if (!found) return;
    const int x0 = best.x, y0 = best.y, x1 = best.x + width - 1, y1 = best.y + height - 1;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int16_t tile = w.catalog->flagstone[Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 510) & 1];
            bool edgeX = x == x0 || x == x1, edgeY = y == y0 || y == y1;
            if (edgeX && edgeY) tile = w.catalog->fortTower;
            else if (edgeY) tile = w.catalog->fortWallAcross;
            else if (edgeX) tile = w.catalog->fortWallDown;
            Place(w, x, y, tile, Structure);
        }
    int gateX = x0 + width / 2;
    Place(w, gateX, y1, w.catalog->fortGate, Structure);
    w.door[CellIndex(gateX, y1)] = true;
    // The keep: five wide, two rows of slate, a stone front with its door.
    int kx = gateX - 2, ky = y0 + 2;
    for (int i = 0; i < 5; ++i) {
        int piece = i == 0 ? 0 : (i == 4 ? 2 : 1);
        Place(w, kx + i, ky, w.catalog->keepRoofRidge[piece], Structure);
        Place(w, kx + i, ky + 1, w.catalog->keepRoof[piece], Structure);
        Place(w, kx + i, ky + 2, i == 2 ? w.catalog->keepWallDoor : w.catalog->keepWallWindow[piece], Structure);
    }
    // Barracks along the east wall, a store and a kitchen garden along the west.
    for (int i = 0; i < 2; ++i) {
        int bx = x1 - 2, by = y0 + 1 + i * 3;
        Place(w, bx, by, w.catalog->houseRoof[0], Structure);
        Place(w, bx + 1, by, w.catalog->houseRoofChimney, Structure);
        Place(w, bx, by + 1, w.catalog->houseWallWindow[0], Structure);
        Place(w, bx + 1, by + 1, w.catalog->houseWallDoor[2], Structure);
    }
    Place(w, x0 + 1, y0 + 1, w.catalog->houseRoof[0], Structure);
    Place(w, x0 + 2, y0 + 1, w.catalog->houseRoof[2], Structure);
    Place(w, x0 + 1, y0 + 2, w.catalog->houseWallDoor[0], Structure);
    Place(w, x0 + 2, y0 + 2, w.catalog->houseWallWindow[2], Structure);
    for (int y = y0 + 4; y <= y0 + 5; ++y)
        for (int x = x0 + 1; x <= x0 + 3; ++x) Place(w, x, y, w.catalog->cabbages, Structure);
    Place(w, x0 + 2, y1 - 1, w.catalog->well, Structure);
    w.roadEnds.push_back({gateX, y1 + 1});
}

bool PlaceHouse(MapWork& w, int x, int y, int width, uint32_t seed) {
    // The house is two rows deep and the test adds a cell all round, so two houses keep a gap
    // between them and the cell before the door is clear.
    if (!FreeMeadow(w, Rect{x - 1, y - 1, width + 2, 4})) return false;
    int doorAt = width == 3 ? 1 : static_cast<int>(seed & 1);
    bool chimney = (seed >> 1) & 1;
    for (int i = 0; i < width; ++i) {
        int piece = i == 0 ? 0 : (i == width - 1 ? 2 : 1);
        int16_t roof = (piece == 2 && chimney) ? w.catalog->houseRoofChimney : w.catalog->houseRoof[piece];
        Place(w, x + i, y, roof, Structure);
        Place(w, x + i, y + 1, i == doorAt ? w.catalog->houseWallDoor[piece] : w.catalog->houseWallWindow[piece], Structure);
    }
    w.door[CellIndex(x + doorAt, y + 1)] = true;
    w.houseFronts.push_back({x + doorAt, y + 2});
    return true;
}

// A paved square with a well, houses around it facing south, fields beyond.
void BuildVillages(MapWork& w) {
    constexpr size_t Count = sizeof villages / sizeof villages[0];
    // All squares first, so that no village's fields take another's place.
    bool placed[Count] = {};
    Village sites[Count];
    std::copy(villages, villages + Count, sites);
    for (size_t v = 0; v < Count; ++v) {
        // The nearest spot to the planned one with room for the square.
        Village& village = sites[v];
        bool found = false;
        for (int radius = 0; radius <= 6 && !found; ++radius)
            for (int dy = -radius; dy <= radius && !found; ++dy)
                for (int dx = -radius; dx <= radius && !found; ++dx) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    // The square fills the middle 3 by 3 of this 7 by 7, which leaves two open
                    // cells on each side at this stage.
                    if (FreeMeadow(w, Rect{village.x + dx - 3, village.y + dy - 3, 7, 7})) {
                        village.x += dx;
                        village.y += dy;
                        found = true;
                    }
                }
        if (!found) continue;
        Rect plaza{village.x - 1, village.y - 1, 3, 3};
        for (int y = plaza.y; y < plaza.y + 3; ++y)
            for (int x = plaza.x; x < plaza.x + 3; ++x)
                Place(w, x, y, w.catalog->flagstone[Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 520) & 1], Plaza);
        Place(w, village.x, village.y, w.catalog->well, Plaza);
        w.plazas.push_back(plaza);
        w.roadEnds.push_back({village.x, village.y + 2});
        placed[v] = true;
    }
    // Houses on lots in rings around the square, in a fixed shuffled order.
    for (size_t v = 0; v < Count; ++v) {
        if (!placed[v]) continue;
        const Village& village = sites[v];
        std::vector<std::pair<uint32_t, std::pair<int, int>>> lots;
        for (int dy = -8; dy <= 6; ++dy)
            for (int dx = -9; dx <= 8; ++dx) {
                int ring = std::max(std::abs(dx), std::abs(dy));
                if (ring < 3) continue;
                // The ring sits in the top byte with 24 hash bits below it, so nearer rings sort
                // first and the order within a ring looks shuffled but is repeatable. Adding 50
                // keeps the hash inputs positive: the smallest is -9 + 50 = 41.
                uint32_t key = static_cast<uint32_t>(ring) << 24 |
                               (Hash(static_cast<uint32_t>(dx + 50), static_cast<uint32_t>(dy + 50), 530 + static_cast<uint32_t>(v)) >> 8);
                lots.push_back({key, {dx, dy}});
            }
        std::sort(lots.begin(), lots.end());
        int built = 0;
        for (auto& lot : lots) {
            if (built == village.houses) break;
            uint32_t seed = Hash(static_cast<uint32_t>(lot.second.first + 50), static_cast<uint32_t>(lot.second.second + 50), 540);
            int width = (seed % 3 == 0) ? 3 : 2;
            if (PlaceHouse(w, village.x + lot.second.first, village.y + lot.second.second, width, seed >> 2)) ++built;
        }
    }
    // Fields at the edge of each village; a hamlet has one.
    for (size_t v = 0; v < Count; ++v) {
        if (!placed[v]) continue;
        const Village& village = sites[v];
        int wanted = village.houses > 3 ? 3 : 1;
        int fields = 0;
        for (int attempt = 0; attempt < 80 && fields < wanted; ++attempt) {
            uint32_t h = Hash(static_cast<uint32_t>(attempt), static_cast<uint32_t>(v), 550);
            // One hash supplies the whole field from different bits: 4 to 6 cells wide, 3 or 4
            // high, its corner up to 12 columns and 10 rows from the well. Corners less than 6
            // away are dropped, which keeps fields out of the innermost lots.
            int fieldWidth = 4 + static_cast<int>(h % 3), fh = 3 + static_cast<int>((h >> 4) % 2);
            int dx = static_cast<int>((h >> 8) % 25) - 12, dy = static_cast<int>((h >> 16) % 21) - 10;
            if (std::max(std::abs(dx), std::abs(dy)) < 6) continue;
            Rect field{village.x + dx, village.y + dy, fieldWidth, fh};
            if (!FreeMeadow(w, Rect{field.x - 1, field.y - 1, fieldWidth + 2, fh + 2})) continue;
            int kind = static_cast<int>((h >> 24) % 3);
            for (int y = field.y; y < field.y + fh; ++y)
                for (int x = field.x; x < field.x + fieldWidth; ++x)
                    Place(w, x, y, kind == 2 ? w.catalog->cabbages : w.catalog->wheat[kind], Crop);
            ++fields;
        }
    }
}

void PlantForests(MapWork& w) {
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            int index = CellIndex(x, y);
            if (w.use[index] != Free) continue;
            uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 600);
            // In thousandths. On open meadow 0 to 13 gives a tree, 14 to 21 a bush and 22 to 27 a
            // boulder; on beach 0 to 29 gives a palm.
            int roll = static_cast<int>(h % 1000);
            if (IsPlainLevel(w, x, y, Beach)) {
                if (roll < 30) Place(w, x, y, w.catalog->palm[(h >> 12) & 1], Planted);
                continue;
            }
            if (!IsMeadow(w, x, y)) continue;
            // Keep a clear ring around buildings and squares so the paths get through.
            bool nearBuilt = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    if (Inside(x + dx, y + dy) && (w.use[CellIndex(x + dx, y + dy)] == Structure ||
                                                   w.use[CellIndex(x + dx, y + dy)] == Plaza))
                        nearBuilt = true;
            if (nearBuilt) continue;
            // The coarse noise makes the woods and the finer one frays their edges: values of 130
            // and 160 give 130 + 16 = 146, over the limit of 140.
            int forest = SmoothNoise(x, y, 14, 0, 610) + (SmoothNoise(x, y, 6, 0, 611) - 128) / 2;
            bool pines = SmoothNoise(x, y, 16, 0, 612) > 150;
            int16_t tile = -1;
            // Rolls from 930 up fail this test and the sparse ones below it, so about 7 in 100
            // cells inside a wood stay open.
            if (forest > 140 && roll < 930) {
                int pick = static_cast<int>((h >> 12) % 100);
                if (pines) tile = pick < 75 ? w.catalog->pine[pick & 1] : w.catalog->tree[0];
                else if (pick < 50) tile = w.catalog->tree[0];
                else if (pick < 78) tile = w.catalog->tree[2];
                else if (pick < 88) tile = w.catalog->pine[0];
                else if (pick < 94) tile = w.catalog->tree[3];
                else tile = w.catalog->bush;
            } else if (roll < 14) {
                tile = w.catalog->tree[(h >> 12) % 3];
            } else if (roll < 22) {
                tile = w.catalog->bush;
            } else if (roll < 28) {
                tile = w.catalog->boulder;
            }
            if (tile >= 0) Place(w, x, y, tile, Planted);
        }
}

// Shortest way over free meadow (planted cells are cleared when a path takes
// them), preferring straight runs and existing paths.
bool Route(MapWork& w, int fromX, int fromY, const std::vector<int>& targets) {
    constexpr int Infinite = 1 << 30;
    const int dxs[4] = {0, 1, 0, -1}, dys[4] = {-1, 0, 1, 0};
    std::vector<bool> isTarget(MapWidth * MapHeight, false);
    for (int t : targets) isTarget[t] = true;
    // A state is a cell times 4 plus the direction of arrival. Turning costs extra, so the
    // cheapest way onward depends on how a cell was entered.
    std::vector<int> cost(MapWidth * MapHeight * 4, Infinite);
    std::vector<int> from(MapWidth * MapHeight * 4, -1);
    using Entry = std::pair<int, int>;  // cost, state
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    auto passable = [&](int x, int y) {
        if (!IsMeadow(w, x, y)) return false;
        uint8_t use = w.use[CellIndex(x, y)];
        return use == Free || use == PathCell || use == Planted;
    };
    if (!passable(fromX, fromY)) return false;
    // Starting in all four directions at cost 0 spares the first step the charge for a turn.
    for (int d = 0; d < 4; ++d) {
        int state = CellIndex(fromX, fromY) * 4 + d;
        cost[state] = 0;
        open.push({0, state});
    }
    int reached = -1;
    while (!open.empty()) {
        auto [c, state] = open.top();
        open.pop();
        if (c != cost[state]) continue;
        int cell = state / 4, dir = state % 4;
        if (isTarget[cell]) {
            reached = state;
            break;
        }
        int x = cell % MapWidth, y = cell / MapWidth;
        for (int d = 0; d < 4; ++d) {
            int nx = x + dxs[d], ny = y + dys[d];
            if (!passable(nx, ny)) continue;
            int next = CellIndex(nx, ny);
            // Straight on over free meadow costs 10, the same with a turn 24, an existing path 4
            // and a planted cell 16. The 8 for each neighbour that is not meadow keeps roads off
            // the coast. A step must not cost less than nothing, or the first target taken from
            // the queue might not be the cheapest.
            int step = w.use[next] == PathCell ? 4 : 10;
            if (w.use[next] == Planted) step += 6;
            if (d != dir) step += 14;
            for (int k = 0; k < 4; ++k)
                if (!IsMeadow(w, nx + dxs[k], ny + dys[k])) step += 8;
            int nextState = next * 4 + d;
            if (c + step < cost[nextState]) {
                cost[nextState] = c + step;
                from[nextState] = state;
                open.push({c + step, nextState});
            }
        }
    }
    if (reached < 0) return false;
    // Follows the links back to the start, whose link is -1, and marks both ends too. A failed
    // search changes nothing. Plants are cleared in use only; SetPathTiles replaces their tiles
    // later.
    for (int state = reached; state >= 0; state = from[state]) {
        int cell = state / 4;
        w.use[cell] = PathCell;
    }
    return true;
}

void SetPathTiles(MapWork& w) {
    const int dxs[4] = {0, 1, 0, -1}, dys[4] = {-1, 0, 1, 0};
    const int sides[4] = {SideNorth, SideEast, SideSouth, SideWest};
    for (int y = 0; y < MapHeight; ++y)
        for (int x = 0; x < MapWidth; ++x) {
            int cell = CellIndex(x, y);
            if (w.use[cell] != PathCell) continue;
            int mask = 0;
            for (int d = 0; d < 4; ++d) {
                int nx = x + dxs[d], ny = y + dys[d];
                if (!Inside(nx, ny)) continue;
                int neighbour = CellIndex(nx, ny);
                // A door counts only for the cell right below it (d == 0 looks north), so a path
                // beside a house does not join its wall. A door above and a path below give
                // SideNorth | SideSouth.
                if (w.use[neighbour] == PathCell || w.use[neighbour] == Plaza || (d == 0 && w.door[neighbour]))
                    mask |= sides[d];
            }
            if (mask == 0) mask = SideNorth | SideSouth;
            w.cells[cell] = w.catalog->path[mask];
        }
}

void LayPaths(MapWork& w) {
    auto around = [&](const Rect& r) {
        std::vector<int> targets;
        for (int y = r.y - 1; y <= r.y + r.h; ++y)
            for (int x = r.x - 1; x <= r.x + r.w; ++x) {
                // True when exactly one of the two holds, which drops the corners: a 3 by 3 square
                // has 12 targets, each sharing a side with it.
                bool side = (x == r.x - 1 || x == r.x + r.w) != (y == r.y - 1 || y == r.y + r.h);
                if (side && Inside(x, y)) targets.push_back(CellIndex(x, y));
            }
        return targets;
    };
    for (auto& front : w.houseFronts) {
        // To the nearest square.
        const Rect* nearest = nullptr;
        int best = 1 << 30;
        for (const Rect& plaza : w.plazas) {
            int d = std::abs(plaza.x + 1 - front.first) + std::abs(plaza.y + 1 - front.second);
            if (d < best) {
                best = d;
                nearest = &plaza;
            }
        }
        // The result is ignored: a house with no way through, or 30 or more from the nearest
        // square's middle, gets no path of its own. nearest is null when no square was placed.
        if (nearest != nullptr && best < 30) Route(w, front.first, front.second, around(*nearest));
    }
    // Roads between settlements: each one to the nearest earlier one it can reach.
    for (size_t i = 1; i < w.roadEnds.size(); ++i) {
        std::vector<size_t> order;
        for (size_t j = 0; j < i; ++j) order.push_back(j);
        // The index breaks ties, so the order is the same on each run. The first road that
        // succeeds ends the search; when the sea cuts off every earlier settlement, this one stays
        // unlinked.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            auto da = std::abs(w.roadEnds[a].first - w.roadEnds[i].first) + std::abs(w.roadEnds[a].second - w.roadEnds[i].second);
            auto db = std::abs(w.roadEnds[b].first - w.roadEnds[i].first) + std::abs(w.roadEnds[b].second - w.roadEnds[i].second);
            return da != db ? da < db : a < b;
        });
        for (size_t j : order) {
            std::vector<int> target{CellIndex(w.roadEnds[j].first, w.roadEnds[j].second)};
            if (Route(w, w.roadEnds[i].first, w.roadEnds[i].second, target)) break;
        }
    }
    // The fort's gate and each square's south side are road ends too.
    for (auto& end : w.roadEnds)
        if (Inside(end.first, end.second) && IsMeadow(w, end.first, end.second) && w.use[CellIndex(end.first, end.second)] != Structure)
            w.use[CellIndex(end.first, end.second)] = PathCell;
    // Has to come last, because a path's tile depends on the final use of its neighbours.
    SetPathTiles(w);
}


}  // namespace

MapData MakeMap(const TileCatalog& catalog) {
    MapWork work;
    work.catalog = &catalog;
    // Each step needs the ones before it. The terrain tiles would overwrite buildings if laid
    // later, the plants keep clear of buildings already standing, and the paths cut through the
    // plants.
    ShapeLand(work);
    LayTerrain(work);
    BuildFort(work);
    BuildVillages(work);
    PlantForests(work);
    LayPaths(work);
    MapData map;
    map.width = MapWidth;
    map.height = MapHeight;
    map.cells = work.cells;
    return map;
}

}  // namespace default_data
