/*
 * Makes the bytes of the tile set and the map from a Tiled map's tile sets. ReadTileSources comes
 * first: it sorts the sets by first gid, decodes their pictures and gives each set its base, the
 * index of its first tile in the merged set. BuildTileFiles then relies on that order and those
 * bases to turn cell ids into indices, copy the tiles' pixels and append flipped copies. All sets
 * share one tile size, checked at the start, which is why later steps take it from the first set.
 */
#include "tools/exchange/scene_tiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "assets/data_file_writers.h"

namespace {

const char* const Times = " \u00d7 ";

bool Fail(std::string* reason, const std::string& text) {
    *reason = text;
    return false;
}

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + Times + std::to_string(height);
}

// The power of two is stored as its exponent: 16 gives 4 and 1 gives 0. CheckTileSizes has refused
// sides such as 24, for which the result would be rounded up to 5.
int32_t Shift(int32_t side) {
    int32_t shift = 0;
    while ((1 << shift) < side) ++shift;
    return shift;
}

// The set as messages name it: its file, and its name when the map holds it.
std::string Label(const TiledTileSet& set, const std::string& mapPath) {
    if (set.where != mapPath) return set.where;
    return set.where + " (tile set \"" + set.name + "\")";
}

bool CheckTileSizes(const TiledMap& map, const std::string& mapPath,
                    const std::vector<TileSetPictures>& sets, std::string* reason) {
    // front() needs at least one set, which ReadTileSources makes sure of before calling.
    const TiledTileSet& first = sets.front().set;
    for (const TileSetPictures& entry : sets) {
        const TiledTileSet& set = entry.set;
        if (set.tileWidth != first.tileWidth || set.tileHeight != first.tileHeight) {
            return Fail(reason, Label(set, mapPath) + ": tiles are " +
                                    Size(set.tileWidth, set.tileHeight) + " pixels, those of " +
                                    Label(first, mapPath) + " " +
                                    Size(first.tileWidth, first.tileHeight) +
                                    "; tile.bin holds tiles of one size");
        }
    }
    for (const int32_t side : {first.tileWidth, first.tileHeight}) {
        // A power of two has a single bit set, and taking 1 away clears it: 16 & 15 is 0, but 24 &
        // 23 is 16.
        if ((side & (side - 1)) != 0) {
            return Fail(reason, Label(first, mapPath) + ": tiles are " +
                                    Size(first.tileWidth, first.tileHeight) +
                                    " pixels; the demo's tile sides are powers of two "
                                    "(1, 2, 4, 8, 16, ...)");
        }
    }
    if (map.tileWidth != first.tileWidth || map.tileHeight != first.tileHeight) {
        return Fail(reason, Label(first, mapPath) + ": tiles are " +
                                Size(first.tileWidth, first.tileHeight) +
                                " pixels; the map's cells are " +
                                Size(map.tileWidth, map.tileHeight));
    }
    return true;
}

// A sheet's whole tiles, as Tiled counts them; what is left over is warned
// about.
bool LayOutSheet(TileSetPictures* entry, std::vector<std::string>* warnings, std::string* reason) {
    const TiledTileSet& set = entry->set;
    const DecodedPng& image = entry->sheet.image;
    const int64_t stepX = int64_t{set.tileWidth} + set.spacing;
    const int64_t stepY = int64_t{set.tileHeight} + set.spacing;
    // There is no spacing after the last tile, so one is added to make every tile take a full
    // step. For a sheet 70 wide with margin 1, spacing 2 and tiles of 16, this is 70 - 2 + 2 = 70;
    // with steps of 18 that makes 3 columns and leaves 16 pixels.
    const int64_t acrossX = int64_t{image.width} - 2 * set.margin + set.spacing;
    const int64_t acrossY = int64_t{image.height} - 2 * set.margin + set.spacing;
    // Margins wider than the sheet make the span negative. Without the test, negative columns and
    // rows could multiply to a positive capacity.
    const int64_t columns = acrossX > 0 ? acrossX / stepX : 0;
    const int64_t rows = acrossY > 0 ? acrossY / stepY : 0;
    std::string spacing;
    if (set.margin != 0 || set.spacing != 0) {
        spacing = " with margin " + std::to_string(set.margin) + " and spacing " +
                  std::to_string(set.spacing);
    }
    if (columns == 0 || rows == 0) {
        return Fail(reason, set.image + ": the sheet is " + Size(image.width, image.height) +
                                " pixels, too small for one " +
                                Size(set.tileWidth, set.tileHeight) + " tile" + spacing);
    }
    const int64_t right = acrossX - columns * stepX;
    const int64_t bottom = acrossY - rows * stepY;
    if (right != 0 || bottom != 0) {
        std::string left;
        if (right != 0) left = std::to_string(right) + " pixels at the right";
        if (bottom != 0) {
            left += (left.empty() ? "" : " and ") + std::to_string(bottom) + " at the bottom";
        }
        warnings->push_back(set.image + ": the sheet is " + Size(image.width, image.height) +
                            " pixels; as Tiled does, the import takes its " + Size(columns, rows) +
                            " whole tiles of " + Size(set.tileWidth, set.tileHeight) + spacing +
                            " and leaves out " + left);
    }
    const int64_t capacity = columns * rows;
    // A negative tileCount means that the set gives none. A count below the capacity is accepted,
    // and the slots after the last tile are then ignored.
    const int64_t count = set.tileCount >= 0 ? set.tileCount : capacity;
    if (count > capacity) {
        return Fail(reason, set.where + ": the tile set has " + std::to_string(count) +
                                " tiles, but " + set.image + " holds " + std::to_string(capacity));
    }
    if (count < 1) return Fail(reason, set.where + ": the tile set has no tiles");
    if (count > LargestTileCount) {
        return Fail(reason, set.where + ": the tile set has " + std::to_string(count) +
                                " tiles; tile.bin holds at most 32767");
    }
    entry->columns = static_cast<int32_t>(columns);
    entry->count = static_cast<int32_t>(count);
    return true;
}

// The top-left pixel of a sheet's tile.
size_t TileOrigin(const TileSetPictures& entry, int32_t tile) {
    // entry.columns must have been set by LayOutSheet. With 3 columns, tiles of 16, margin 1 and
    // spacing 2, tile 4 is in column 1 of row 1, so left and top are both 1 + 18 = 19; in a sheet
    // 70 wide the result is 19 * 70 + 19 = 1349.
    const TiledTileSet& set = entry.set;
    const size_t left = static_cast<size_t>(set.margin) +
                        static_cast<size_t>(tile % entry.columns) * (set.tileWidth + set.spacing);
    const size_t top = static_cast<size_t>(set.margin) +
                       static_cast<size_t>(tile / entry.columns) * (set.tileHeight + set.spacing);
    return top * static_cast<size_t>(entry.sheet.image.width) + left;
}

// Pixel (x, y) of a tile shown with Tiled's flips comes from the stored tile
// by undoing them in reverse: Tiled mirrors on the diagonal first, then
// horizontally, then vertically.
void CopyFlipped(const uint8_t* tile, int32_t width, int32_t height, uint32_t flips,
                 uint8_t* out) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t u = (flips & GidFlipHorizontal) != 0 ? width - 1 - x : x;
            int32_t v = (flips & GidFlipVertical) != 0 ? height - 1 - y : y;
            // The swap must come after the mirroring. With the horizontal and diagonal bits on a
            // 16 x 16 tile, output (0, 0) starts as u = 15, v = 0 and is read from u = 0, v = 15:
            // the bottom left corner moves to the top left, a quarter turn clockwise. The swap
            // needs square tiles, or v could run past the last row; MapCells refuses the others.
            if ((flips & GidFlipDiagonal) != 0) std::swap(u, v);
            out[static_cast<size_t>(y) * width + x] = tile[static_cast<size_t>(v) * width + u];
        }
    }
}

struct CellTiles {
    // Indices stay below LargestTileCount, at most 32767 tiles, so they fit in int16_t.
    std::vector<int16_t> cells;                        // the map's tile indices
    // The element at position n becomes tile sources.count + n, so the order here must be the
    // order in which BuildTileFiles appends the copies.
    std::vector<std::pair<int32_t, uint32_t>> baked;  // tile index and flips, in index order
};

// The index in tile.bin of the tile the id names, or the reason it names none
// (after "names tile id N").
bool TileIndex(const TileSources& sources, const std::string& mapPath, int64_t id, int32_t* index,
               std::string* why) {
    // Finds the first set that starts after id; the one before it is the only set that can hold
    // id. With sets starting at 1 and 101, id 150 falls in the second as local 49. An id below the
    // first set is judged against that set, gets a negative local and is refused. The sets must be
    // sorted by firstGid.
    const auto after = std::upper_bound(
        sources.sets.begin(), sources.sets.end(), id,
        [](int64_t gid, const TileSetPictures& entry) { return gid < entry.set.firstGid; });
    const TileSetPictures& entry = after == sources.sets.begin() ? *after : *(after - 1);
    const TiledTileSet& set = entry.set;
    const int64_t local = id - set.firstGid;
    if (set.images.empty()) {
        if (local >= 0 && local < entry.count) {
            *index = entry.base + static_cast<int32_t>(local);
            return true;
        }
        *why = "; " + Label(set, mapPath) + " has ids " + std::to_string(set.firstGid) + " to " +
               std::to_string(int64_t{set.firstGid} + entry.count - 1);
        return false;
    }
    // A collection's ids may have gaps, so the tile's index is its position in the list and not
    // its id: with ids 0, 3 and 7, local 3 becomes base + 1. The search needs the images in rising
    // order of id, and the equality test below turns away ids that fall in a gap.
    const auto found = std::lower_bound(
        set.images.begin(), set.images.end(), local,
        [](const TiledTileImage& image, int64_t wanted) { return image.id < wanted; });
    if (local >= 0 && found != set.images.end() && found->id == local) {
        *index = entry.base + static_cast<int32_t>(found - set.images.begin());
        return true;
    }
    *why = ", which " + Label(set, mapPath) + " does not hold";
    return false;
}

bool MapCells(const TiledMap& map, const std::string& mapPath, const TileSources& sources,
              CellTiles* tiles, std::string* reason) {
    // Cells with the same tile and the same flips share one extra tile, so that a flip used a
    // thousand times costs a single copy.
    std::map<std::pair<int32_t, uint32_t>, int32_t> bakedIndex;
    const TiledTileSet& first = sources.sets.front().set;
    tiles->cells.resize(map.cells.size());
    for (size_t i = 0; i < map.cells.size(); ++i) {
        const uint32_t gid = map.cells[i];
        // Built only for a refusal: the loop visits every cell of the map.
        const auto place = [&map, &mapPath, i] {
            return mapPath + ": " +
                   CellPlace(static_cast<int64_t>(i % static_cast<size_t>(map.width)),
                             static_cast<int64_t>(i / static_cast<size_t>(map.width)));
        };
        if (gid == 0) {
            return Fail(reason, place() + " is empty; every cell of the demo's map needs a tile");
        }
        if ((gid & GidRotateHexagonal) != 0) {
            return Fail(reason, place() + " has the hexagonal rotation bit; the map is orthogonal");
        }
        // The flip and rotation bits lie in the same number as the id, so they are masked off
        // before the lookup.
        const int64_t id = gid & GidTileBits;
        int32_t tile;
        std::string why;
        if (!TileIndex(sources, mapPath, id, &tile, &why)) {
            return Fail(reason, place() + " names tile id " + std::to_string(id) + why);
        }
        const uint32_t flips = gid & GidFlipBits;
        if (flips == 0) {
            tiles->cells[i] = static_cast<int16_t>(tile);
            continue;
        }
        // A diagonal flip swaps width and height, which a tile set of one size can hold only when
        // they are equal. Horizontal and vertical flips keep the shape and pass.
        if ((flips & GidFlipDiagonal) != 0 && first.tileWidth != first.tileHeight) {
            return Fail(reason, place() + " is rotated; only square tiles can be, and these are " +
                                    Size(first.tileWidth, first.tileHeight));
        }
        const auto key = std::make_pair(tile, flips);
        auto found = bakedIndex.find(key);
        if (found == bakedIndex.end()) {
            // Extra tiles are numbered on from the sets' own: with 100 tiles and two already
            // baked, the next is 102. The limit is tested before the tile is added, so the count
            // never goes above 32767.
            const int64_t index = sources.count + static_cast<int64_t>(tiles->baked.size());
            if (index >= LargestTileCount) {
                return Fail(reason, place() + " needs one more flipped tile than the 32767 that "
                                            "tile.bin holds");
            }
            found = bakedIndex.emplace(key, static_cast<int32_t>(index)).first;
            tiles->baked.push_back(key);
        }
        tiles->cells[i] = static_cast<int16_t>(found->second);
    }
    return true;
}

// The set's tiles as palette indices, tileBytes each, at out.
bool MapSetTiles(const TileSetPictures& entry, const ScenePalette& palette, uint8_t* out,
                 std::string* reason) {
    const TiledTileSet& set = entry.set;
    const size_t tileBytes = static_cast<size_t>(set.tileWidth) * set.tileHeight;
    MappedPicture mapped;
    if (!set.images.empty()) {
        // Each picture is exactly one tile, as ReadTileSources has checked, so its indices are
        // tileBytes long and can be copied whole. NoKey makes transparent pixels a refusal and
        // leaves no colour waiting.
        for (size_t i = 0; i < entry.images.size(); ++i) {
            if (!ToPaletteIndices(entry.images[i].image, set.images[i].image, palette, NoKey,
                                  &mapped, reason)) {
                return false;
            }
            std::memcpy(out + i * tileBytes, mapped.indices.data(), tileBytes);
        }
        return true;
    }
    // Only the tiles' own pixels are the artist's; margins, spacing, the
    // pixels left over and the slots after the last tile may hold anything.
    const DecodedPng& image = entry.sheet.image;
    const size_t width = static_cast<size_t>(image.width);
    // One byte per pixel of the sheet, set to 1 only inside the tiles that count. Without it a
    // stray colour in a margin would refuse the whole sheet.
    std::vector<uint8_t> used(width * image.height, 0);
    for (int32_t t = 0; t < entry.count; ++t) {
        const size_t origin = TileOrigin(entry, t);
        for (int32_t y = 0; y < set.tileHeight; ++y) {
            std::memset(&used[origin + y * width], 1, static_cast<size_t>(set.tileWidth));
        }
    }
    if (!ToPaletteIndices(image, set.image, palette, NoKey, &mapped, reason, &used)) return false;
    // A tile's rows lie a sheet's width apart in mapped.indices but directly after one another in
    // out, so they are copied row by row.
    for (int32_t t = 0; t < entry.count; ++t) {
        const size_t origin = TileOrigin(entry, t);
        for (int32_t y = 0; y < set.tileHeight; ++y) {
            std::memcpy(out + t * tileBytes + static_cast<size_t>(y) * set.tileWidth,
                        &mapped.indices[origin + y * width], static_cast<size_t>(set.tileWidth));
        }
    }
    return true;
}

}  // namespace

bool ReadTileSources(const TiledMap& map, const std::string& mapPath, TileSources* sources,
                     std::vector<std::string>* warnings, std::string* reason) {
    *sources = TileSources();
    if (map.tileSets.empty()) return Fail(reason, mapPath + ": the map has no tile set");
    std::vector<TileSetPictures>& sets = sources->sets;
    for (const TiledTileSet& set : map.tileSets) {
        sets.emplace_back();
        sets.back().set = set;
    }
    // TileIndex searches by firstGid, bases are handed out in this order, and FirstTilePicture
    // takes the front set, so sorting has to come before all of them.
    std::stable_sort(sets.begin(), sets.end(), [](const TileSetPictures& a, const TileSetPictures& b) {
        return a.set.firstGid < b.set.firstGid;
    });
    // Done before any picture is read, so a wrong tile size is reported without decoding anything.
    if (!CheckTileSizes(map, mapPath, sets, reason)) return false;
    for (TileSetPictures& entry : sets) {
        if (!entry.set.images.empty()) {
            entry.count = static_cast<int32_t>(entry.set.images.size());
            if (entry.count > LargestTileCount) {
                return Fail(reason, entry.set.where + ": the tile set has " +
                                        std::to_string(entry.count) +
                                        " tiles; tile.bin holds at most 32767");
            }
        } else if (!ReadPicture(entry.set.image, &entry.sheet, reason) ||
                   !LayOutSheet(&entry, warnings, reason)) {
            return false;
        }
        // Sets of 100 and 50 tiles get bases 0 and 100, and sources->count ends as 150, the index
        // where flipped tiles begin.
        entry.base = sources->count;
        sources->count += entry.count;  // at most 32767 a set: no overflow
    }
    if (sources->count > LargestTileCount) {
        return Fail(reason, mapPath + ": the map's " + std::to_string(sets.size()) +
                                " tile sets have " + std::to_string(sources->count) +
                                " tiles together; tile.bin holds at most 32767");
    }
    // A collection's pictures only once the count is known to fit.
    for (TileSetPictures& entry : sets) {
        const TiledTileSet& set = entry.set;
        entry.images.resize(set.images.size());
        for (size_t i = 0; i < set.images.size(); ++i) {
            if (!ReadPicture(set.images[i].image, &entry.images[i], reason)) return false;
            const DecodedPng& image = entry.images[i].image;
            // MapSetTiles copies tileBytes from each picture without looking at its size, so
            // anything but one exact tile must be refused here.
            if (image.width != set.tileWidth || image.height != set.tileHeight) {
                return Fail(reason, set.images[i].image + ": the picture is " +
                                        Size(image.width, image.height) + " pixels; the tiles of " +
                                        Label(set, mapPath) + " are " +
                                        Size(set.tileWidth, set.tileHeight));
            }
        }
    }
    return true;
}

// The result refers into sources and lives only as long as it does. ReadTileSources must have
// succeeded, since that is what guarantees a first set with its picture loaded.
const Picture& FirstTilePicture(const TileSources& sources, std::string* path) {
    const TileSetPictures& first = sources.sets.front();
    if (first.set.images.empty()) {
        *path = first.set.image;
        return first.sheet;
    }
    *path = first.set.images.front().image;
    return first.images.front();
}

bool BuildTileFiles(TiledMap* tiledMap, const std::string& mapPath, const TileSources& sources,
                    const ScenePalette& palette, std::vector<uint8_t>* tileBin,
                    std::vector<uint8_t>* mapBin, std::vector<bool>* inUse,
                    std::string* reason) {
    const TiledMap& map = *tiledMap;
    const TiledTileSet& first = sources.sets.front().set;
    CellTiles tiles;
    // Comes first because the number of flipped copies, and with it the size of the tile set, is
    // known only once every cell has been visited.
    if (!MapCells(map, mapPath, sources, &tiles, reason)) return false;
    // Swapping with an empty vector gives the memory back, which clear() need not do. map refers
    // to the same object, so its cells are gone from here on; only its width and height are still
    // read.
    std::vector<uint32_t>().swap(tiledMap->cells);
    const int64_t count = sources.count + static_cast<int64_t>(tiles.baked.size());
    const int64_t tileBytes = int64_t{first.tileWidth} * first.tileHeight;
    // Tested in 64 bits and before the allocation, so that a huge tile set is refused with a
    // reason and not by running out of memory.
    if (count * tileBytes > ImportMaxTileBytes) {
        return Fail(reason, Label(first, mapPath) + ": " + std::to_string(count) + " tiles of " +
                                Size(first.tileWidth, first.tileHeight) + " pixels take " +
                                std::to_string(count * tileBytes) + " bytes; the importer makes "
                                "at most " + std::to_string(ImportMaxTileBytes));
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(count * tileBytes));
    // Each set writes at its own base, so the sets' tiles fill pixels without gaps up to
    // sources.count.
    for (const TileSetPictures& entry : sources.sets) {
        if (!MapSetTiles(entry, palette, pixels.data() + entry.base * tileBytes, reason)) {
            return false;
        }
    }
    uint8_t* out = pixels.data() + sources.count * tileBytes;
    // Must follow the loop above: the copies are made from tiles already in pixels. tile is an
    // index below sources.count, so a copy is never made from another copy or onto its own source.
    for (const auto& [tile, flips] : tiles.baked) {
        CopyFlipped(pixels.data() + tile * tileBytes, first.tileWidth, first.tileHeight, flips, out);
        out += tileBytes;
    }
    inUse->assign(PaletteEntries, false);
    // Counts every tile of the sets, including those no cell uses, since all of them are written.
    // GiveFreeEntries must not recolour these entries, or finished tiles would change colour.
    for (const uint8_t index : pixels) (*inUse)[index] = true;
    *tileBin = EncodeTileSet(static_cast<uint8_t>(Shift(first.tileWidth)),
                             static_cast<uint8_t>(Shift(first.tileHeight)),
                             static_cast<int16_t>(count), pixels.data());
    *mapBin = EncodeTileMap(static_cast<int16_t>(map.width), static_cast<int16_t>(map.height),
                            tiles.cells.data());
    return true;
}
