#pragma once
// What a Tiled map file says, in either of its forms (TMX or JSON), before
// any of the demo's rules: the plain record both readers fill, which one
// function (tools/exchange/tiled_map_rules.h) turns into the map the importer
// takes. Numbers stay as written, so that the rules check them in one order
// for both forms; what the reader could not read keeps the reader's words,
// and refuses the map only if the rules come to use it. Below the record, the
// reading both forms share: numbers and tile sets.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/exchange/tiled_map.h"

// A whole number as the file writes it.
struct TiledNumber {
    std::string what;    // how the file names it: "<map> width", "\"width\""
    std::string absent;  // the refusal when it is needed and absent: "no \"width\""
    bool present = false;
    std::string text;
};

// How a tile layer's data is held.
enum class TiledDataForm {
    Unreadable,  // dataRefusal says why (no data, chunks, another encoding)
    Csv,         // text
    Base64,      // text, with compression "" (none), "zlib" or "gzip"
    TileList,    // TMX's old form, one <tile> per cell: gids
    GidArray,    // JSON's array of gids: gids
};

// A layer; a group's layers follow it, one level deeper, so that the list in
// its order is the order Tiled draws them.
struct TiledLayerRecord {
    std::string kind;  // "tile layer", "object layer", "image layer", "group layer", ...
    std::string name;
    int depth = 0;  // 0 at the map's top level
    bool visible = true;
    // As written; "" when absent.
    std::string opacity;
    std::string offsetX;
    std::string offsetY;
    std::string tint;
    bool tiles = false;  // a tile layer: the fields below hold its data
    TiledNumber width;   // absent: the map's
    TiledNumber height;
    TiledDataForm form = TiledDataForm::Unreadable;
    // After `layer "NAME"` in the refusal: " is stored in chunks (an infinite
    // map)" or ": encoding ... is not read here".
    std::string dataRefusal;
    std::string encoding;
    std::string compression;
    std::string text;
    // TileList and GidArray: the gids up to the first that is not one, and
    // then the reason for that one (its place included); for GidArray also
    // how many entries the array has, and gids only when those are as many
    // as the map's cells (no other count can be the map).
    std::vector<uint32_t> gids;
    std::string gidRefusal;
    size_t entries = 0;
};

// A collection's tile as written.
struct TiledTileRecord {
    TiledNumber id;
    std::string image;
};

// A tile set's attributes as the file writes them, alike in every form.
struct TiledTileSetRecord {
    std::string name;
    TiledNumber tileWidth;
    TiledNumber tileHeight;
    TiledNumber margin;     // absent: 0
    TiledNumber spacing;    // absent: 0
    TiledNumber tileCount;  // absent: as many as the image holds
    bool hasImage = false;  // false: a collection of separate images
    std::string image;      // as written, from the file's directory
    std::string transparent;  // as written ("ff00ff" or "#ff00ff"); "" when absent
    std::vector<TiledTileRecord> tiles;  // the tiles that have an image of their own
};

// The record's numbers through a form's own reading of one by its name.
template <typename NumberNamed>
void ReadTileSetNumbers(NumberNamed numberNamed, TiledTileSetRecord* record) {
    record->tileWidth = numberNamed("tilewidth");
    record->tileHeight = numberNamed("tileheight");
    record->margin = numberNamed("margin");
    record->spacing = numberNamed("spacing");
    record->tileCount = numberNamed("tilecount");
}

struct TiledDocument {
    std::string orientation;  // as written; "" when absent
    bool infinite = false;
    TiledNumber width;
    TiledNumber height;
    TiledNumber tileWidth;
    TiledNumber tileHeight;
    // The tile sets up to the first that cannot be read, and the reason for
    // that one (which names its file).
    std::vector<TiledTileSet> tileSets;
    std::string tileSetRefusal;
    // The layers in the file's order, up to the first entry that is not a
    // layer at all, and the reason for that one.
    std::vector<TiledLayerRecord> layers;
    std::string layerRefusal;
};

// The number in [smallest, largest], or `fallback` when it is absent and may
// be; false with the reason, after "FILE: ", otherwise:
//   "m.tmx: <map> width is \"-3\"; it must be 1 to 32767"
bool ReadTiledNumber(const TiledNumber& number, int64_t smallest, int64_t largest,
                     const std::string& file, int64_t* value, std::string* reason,
                     const int64_t* fallback = nullptr);

// Adds to the document the tile set of a map's entry: the one in the file at
// source (from the map's directory) when source is given, else the one the
// entry holds; its firstgid from the entry. After a tile set that cannot be
// read, adds none.
void AddTiledTileSet(const TiledNumber& firstGid, const std::string& source,
                     const TiledTileSetRecord& embedded, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document);

// The tile set that file defines: its tile sides 1 to TiledMaxTileSide, its
// margin and spacing 0 to that, and one sheet image or, for a collection,
// tiles of their own images with ids 0 to GidTileBits, none twice; firstGid
// is left for the map to give.
bool ReadTiledTileSet(const TiledTileSetRecord& record, const std::string& file,
                      TiledTileSet* tileSet, std::string* reason);
