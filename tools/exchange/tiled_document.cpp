/*
 * Turns the numbers and tile sets that a reader kept as written text into checked values.
 * AddTiledTileSet checks the map entry's firstgid, then takes the tile set from its own file or
 * from the embedded record, which goes through ReadTiledTileSet and, number by number, through
 * ReadTiledNumber. The two readers hand a failure back as false with a reason that starts with the
 * file's name. AddTiledTileSet returns nothing and stores that reason in the document, where it
 * also stops later additions.
 */
#include "tools/exchange/tiled_document.h"

#include <algorithm>

#include "tools/exchange/tiled_attributes.h"
#include "tools/exchange/tmx_reader.h"

namespace {

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

}  // namespace

bool ReadTiledNumber(const TiledNumber& number, int64_t smallest, int64_t largest,
                     const std::string& file, int64_t* value, std::string* reason,
                     const int64_t* fallback) {
    // A fallback is taken as it is, without the range check, so ReadTiledTileSet can pass -1 for
    // an absent tilecount although a written one must be at least 0.
    if (!number.present) {
        if (fallback != nullptr) {
            *value = *fallback;
            return true;
        }
        return Fail(reason, file, number.absent);
    }
    std::string why;
    if (!ParseWholeNumber(number.text, number.what, smallest, largest, value, &why)) {
        return Fail(reason, file, why);
    }
    return true;
}

bool ReadTiledTileSet(const TiledTileSetRecord& record, const std::string& file,
                      TiledTileSet* tileSet, std::string* reason) {
    int64_t tileWidth, tileHeight, margin, spacing, tileCount;
    const int64_t zero = 0;
    const int64_t unknown = -1;
    // The chain stops at the first number that fails, so the reason names that one, and tileSet is
    // still untouched then.
    if (!ReadTiledNumber(record.tileWidth, 1, TiledMaxTileSide, file, &tileWidth, reason) ||
        !ReadTiledNumber(record.tileHeight, 1, TiledMaxTileSide, file, &tileHeight, reason) ||
        !ReadTiledNumber(record.margin, 0, TiledMaxTileSide, file, &margin, reason, &zero) ||
        !ReadTiledNumber(record.spacing, 0, TiledMaxTileSide, file, &spacing, reason, &zero) ||
        !ReadTiledNumber(record.tileCount, 0, INT32_MAX, file, &tileCount, reason, &unknown)) {
        return false;
    }
    if (!record.hasImage && record.tiles.empty()) {
        return Fail(reason, file, "the tile set has no image, neither a sheet nor tiles of their own");
    }
    // A tileSet used before must not keep old images; with a sheet the list stays empty, and the
    // record's own tile images are passed over.
    tileSet->images.clear();
    if (!record.hasImage) {
        for (const TiledTileRecord& tile : record.tiles) {
            int64_t id;
            if (!ReadTiledNumber(tile.id, 0, GidTileBits, file, &id, reason)) return false;
            tileSet->images.push_back({id, PathBeside(file, tile.image)});
        }
        // Sorting puts equal ids side by side, so comparing neighbours finds every duplicate: ids
        // 7, 2, 7 become 2, 7, 7 and are refused at i = 2.
        std::stable_sort(tileSet->images.begin(), tileSet->images.end(),
                         [](const TiledTileImage& a, const TiledTileImage& b) { return a.id < b.id; });
        for (size_t i = 1; i < tileSet->images.size(); ++i) {
            if (tileSet->images[i].id == tileSet->images[i - 1].id) {
                return Fail(reason, file, "tile id " + std::to_string(tileSet->images[i].id) +
                                              " has two images");
            }
        }
        // The images decide the count, not the file's tilecount: ids 0, 3 and 9 give 3, whatever
        // was written.
        tileCount = static_cast<int64_t>(tileSet->images.size());
    }
    tileSet->tileWidth = static_cast<int32_t>(tileWidth);
    tileSet->tileHeight = static_cast<int32_t>(tileHeight);
    tileSet->margin = static_cast<int32_t>(margin);
    tileSet->spacing = static_cast<int32_t>(spacing);
    tileSet->tileCount = static_cast<int32_t>(tileCount);
    tileSet->image = record.hasImage ? PathBeside(file, record.image) : std::string();
    tileSet->name = record.name;
    // Later code sees one form of colour: "ff00ff" becomes "#ff00ff", while an empty string stays
    // empty and means no colour.
    tileSet->transparent = record.transparent.empty() || record.transparent[0] == '#'
                               ? record.transparent
                               : "#" + record.transparent;
    tileSet->where = file;
    return true;
}

void AddTiledTileSet(const TiledNumber& firstGid, const std::string& source,
                     const TiledTileSetRecord& embedded, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document) {
    // The first refusal is kept, so tileSets holds just the sets before the one that failed.
    if (!document->tileSetRefusal.empty()) return;
    TiledTileSet tileSet;
    int64_t gid;
    std::string why;
    // The firstgid comes first: a bad one, such as 0, refuses the entry before any external file
    // is read.
    const bool read =
        ReadTiledNumber(firstGid, 1, GidTileBits, mapPath, &gid, &why) &&
        (!source.empty()
             ? ReadExternalTileSet(PathBeside(mapPath, source), readTileSet, &tileSet, &why)
             : ReadTiledTileSet(embedded, mapPath, &tileSet, &why));
    if (!read) {
        document->tileSetRefusal = why;
        return;
    }
    tileSet.firstGid = static_cast<uint32_t>(gid);
    document->tileSets.push_back(tileSet);
}
