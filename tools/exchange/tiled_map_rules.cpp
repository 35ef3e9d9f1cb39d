/*
 * Turns a reader's TiledDocument, whose numbers and cells are still unchecked, into a TiledMap, or
 * refuses it with a reason. ReadTiledMap runs the reader and then ApplyTiledMapRules, which checks
 * kind, sizes and tile sets in turn, works out each layer's group and visibility, picks one tile
 * layer and decodes its cells. Faults the reader met wait in the document as refusal texts and are
 * raised here, so the order of the checks decides which fault is reported. After a refusal the map
 * may be left partly filled.
 */
#include "tools/exchange/tiled_map_rules.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/exchange/tiled_layer_data.h"

namespace {

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

bool AcceptMapKind(const std::string& mapPath, const std::string& orientation, bool infinite,
                   std::string* reason) {
    if (orientation != "orthogonal") {
        return Fail(reason, mapPath, "the map is " +
                                         (orientation.empty() ? "of no orientation" : orientation) +
                                         "; only orthogonal maps are read");
    }
    if (infinite) {
        return Fail(reason, mapPath,
                    "the map is infinite; the demo needs a fixed size (untick Infinite in "
                    "Tiled's Map Properties)");
    }
    return true;
}

// The listed gids of TMX's old form, read as far as the map's cells and no
// further.
bool ListedCells(const TiledLayerRecord& layer, size_t expected, const std::string& file,
                 std::vector<uint32_t>* cells, std::string* reason) {
    // With fewer gids than cells, the bad entry is one the map needs, so its own reason is given;
    // otherwise it lies past the last cell and the count is the fault. For 108 cells, a refusal
    // after 50 gids is passed on, while one after 108 becomes "holds more cells".
    const bool refused = !layer.gidRefusal.empty();
    if (refused && layer.gids.size() < expected) return Fail(reason, file, layer.gidRefusal);
    if (layer.gids.size() > expected || refused) {
        return Fail(reason, file,
                    "the layer holds more cells than the map's " + std::to_string(expected));
    }
    if (layer.gids.size() != expected) {
        return Fail(reason, file, CellCountReason(layer.gids.size(), expected));
    }
    *cells = layer.gids;
    return true;
}

// A case that breaks leaves its reason in `why`, which the last line puts after the layer's name;
// a case that returns has either succeeded or worded its whole refusal itself.
bool LayerCells(const TiledLayerRecord& layer, const std::string& where, size_t expected,
                const std::string& file, std::vector<uint32_t>* cells, std::string* reason) {
    std::string why;
    switch (layer.form) {
    case TiledDataForm::Unreadable:
        // dataRefusal brings its own lead-in, such as " has no "data"" or ": encoding ...", so no
        // colon is added here.
        return Fail(reason, file, where + layer.dataRefusal);
    case TiledDataForm::Csv:
        if (!DecodeCsvCells(layer.text, expected, cells, &why)) break;
        return true;
    case TiledDataForm::Base64:
        if (!DecodeBase64Cells(layer.text, layer.compression, expected, cells, &why)) break;
        return true;
    case TiledDataForm::TileList:
        return ListedCells(layer, expected, file, cells, reason);
    case TiledDataForm::GidArray:
        // The count comes before gidRefusal, so 96 entries for 108 cells are refused for their
        // number even when one of them is also no tile id.
        if (layer.entries != expected) {
            why = CellCountReason(layer.entries, expected);
            break;
        }
        if (!layer.gidRefusal.empty()) {
            why = layer.gidRefusal;
            break;
        }
        *cells = layer.gids;
        return true;
    }
    return Fail(reason, file, where + ": " + why);
}

bool ReadTileLayer(const TiledLayerRecord& layer, const std::string& file, TiledMap* map,
                   std::string* reason) {
    map->layerName = layer.name;
    const std::string where = "layer \"" + layer.name + "\"";
    int64_t width, height;
    const int64_t mapWidth = map->width;
    const int64_t mapHeight = map->height;
    if (!ReadTiledNumber(layer.width, 1, TiledMaxMapSide, file, &width, reason, &mapWidth) ||
        !ReadTiledNumber(layer.height, 1, TiledMaxMapSide, file, &height, reason, &mapHeight)) {
        return false;
    }
    if (width != map->width || height != map->height) {
        return Fail(reason, file, where + " is " + std::to_string(width) + " \u00d7 " +
                                      std::to_string(height) + " tiles; the map is " +
                                      std::to_string(map->width) + " \u00d7 " +
                                      std::to_string(map->height));
    }
    // Both sides equal the map's here, so each is at most 32767 and the product, at most
    // 1,073,676,289, fits even a 32-bit size_t.
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
    return LayerCells(layer, where, expected, file, &map->cells, reason);
}

constexpr size_t NoGroup = SIZE_MAX;

// Where a layer stands among the groups: Tiled shows it only when it and
// every group holding it are visible.
struct LayerPlace {
    bool visible = true;
    size_t group = NoGroup;  // the innermost group holding it
};

// Finds each layer's innermost group from the depths alone, which works only because a group
// stands before its contents. For depths 0, 1, 1, 0 the last layer starts at index 2, steps to
// that one's group 0, finds it no shallower and ends at NoGroup. Groups always have lower indices,
// so their places are already filled and the walk ends.
std::vector<LayerPlace> PlaceLayers(const std::vector<TiledLayerRecord>& layers) {
    std::vector<LayerPlace> places(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
        // The layer before is its group, or a layer beside it or within a
        // group beside it: up that one's groups to the first that is shallower.
        size_t group = i == 0 ? NoGroup : i - 1;
        while (group != NoGroup && layers[group].depth >= layers[i].depth) {
            group = places[group].group;
        }
        places[i].group = group;
        // The group's flag already takes in the groups around it, so one look covers the whole
        // chain.
        places[i].visible = layers[i].visible && (group == NoGroup || places[group].visible);
    }
    return places;
}

// Whether the written number is other than `neutral`: text that is no
// number is taken as other, for the warning.
bool Differs(const std::string& text, double neutral) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Text left over after the number counts as different: "1.0" equals a neutral 1, but "1.0x"
    // does not, although strtod reads 1 from both.
    return end != text.c_str() + text.size() || value != neutral;
}

// The opacity, offset and tint Tiled applies to the layer, which the demo's
// map cannot hold: a line each for map->dropped.
void NoteDropped(const TiledLayerRecord& layer, const std::string& what,
                 const std::string& mapPath, TiledMap* map) {
    const std::string line = mapPath + ": " + what;
    if (Differs(layer.opacity, 1.0)) {
        map->dropped.push_back(line + " has opacity " + layer.opacity +
                               "; the demo draws the map opaque");
    }
    if (Differs(layer.offsetX, 0.0) || Differs(layer.offsetY, 0.0)) {
        map->dropped.push_back(line + " is offset by (" +
                               (layer.offsetX.empty() ? "0" : layer.offsetX) + ", " +
                               (layer.offsetY.empty() ? "0" : layer.offsetY) +
                               ") pixels; the demo draws the map in place");
    }
    std::string tint = layer.tint;
    // Only the copy is lowered, so "#FFFFFF" counts as white while the message keeps the file's
    // spelling. The cast keeps bytes above 127 from reaching tolower as negative values, which it
    // does not allow.
    for (char& c : tint) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (!tint.empty() && tint != "#ffffff" && tint != "#ffffffff") {
        map->dropped.push_back(line + " is tinted " + layer.tint +
                               "; the demo draws the tiles' own colours");
    }
}

}  // namespace

bool ApplyTiledMapRules(const TiledDocument& document, const std::string& mapPath, TiledMap* map,
                        std::string* reason) {
    *map = TiledMap();
    if (!AcceptMapKind(mapPath, document.orientation, document.infinite, reason)) return false;
    int64_t width, height, tileWidth, tileHeight;
    if (!ReadTiledNumber(document.width, 1, TiledMaxMapSide, mapPath, &width, reason) ||
        !ReadTiledNumber(document.height, 1, TiledMaxMapSide, mapPath, &height, reason) ||
        !ReadTiledNumber(document.tileWidth, 1, TiledMaxTileSide, mapPath, &tileWidth, reason) ||
        !ReadTiledNumber(document.tileHeight, 1, TiledMaxTileSide, mapPath, &tileHeight, reason)) {
        return false;
    }
    map->width = static_cast<int32_t>(width);
    map->height = static_cast<int32_t>(height);
    map->tileWidth = static_cast<int32_t>(tileWidth);
    map->tileHeight = static_cast<int32_t>(tileHeight);
    // Passed on without mapPath in front, as the text already names its file.
    if (!document.tileSetRefusal.empty()) {
        *reason = document.tileSetRefusal;
        return false;
    }
    map->tileSets = document.tileSets;

    for (const TiledTileSet& set : map->tileSets) {
        if (set.transparent.empty()) continue;
        map->dropped.push_back(set.where + ": tile set \"" + set.name + "\" has transparent colour " +
                               set.transparent + "; the demo's tiles are opaque, so those pixels "
                               "keep that colour");
    }

    const std::vector<TiledLayerRecord>& layers = document.layers;
    const std::vector<LayerPlace> places = PlaceLayers(layers);
    size_t chosen = layers.size();
    for (size_t i = 0; i < layers.size(); ++i) {
        if (!layers[i].tiles) continue;
        if (chosen == layers.size()) chosen = i;  // the first, should none be visible
        // With a hidden tile layer at 1 and visible ones at 3 and 5, `chosen` is 1, then 3, where
        // the search stops.
        if (places[i].visible) {
            chosen = i;
            break;
        }
    }
    if (chosen < layers.size()) {
        if (!ReadTileLayer(layers[chosen], mapPath, map, reason)) return false;
        map->layerHidden = !places[chosen].visible;
        std::vector<size_t> holders;
        // The walk goes from the innermost group outwards, so the holders are noted in reverse:
        // outermost first, the layer itself last.
        for (size_t g = places[chosen].group; g != NoGroup; g = places[g].group) holders.push_back(g);
        for (auto g = holders.rbegin(); g != holders.rend(); ++g) {
            NoteDropped(layers[*g], "group \"" + layers[*g].name + "\"", mapPath, map);
        }
        NoteDropped(layers[chosen], "layer \"" + layers[chosen].name + "\"", mapPath, map);
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        const TiledLayerRecord& layer = layers[i];
        // A deeper next record lies within this one, so a group is listed only when it is empty.
        const bool holdsLayers = i + 1 < layers.size() && layers[i + 1].depth > layer.depth;
        if (i == chosen || holdsLayers) continue;
        std::string what = layer.kind;
        if (places[i].group != NoGroup) {
            what += " in group \"" + layers[places[i].group].name + "\"";
        }
        if (!places[i].visible) what += ", hidden";
        map->ignoredLayers.push_back("\"" + layer.name + "\" (" + what + ")");
    }
    // Raised only now, so a fault in the chosen layer is reported first; yet it comes before the
    // next check, since the reader may have stopped short of a tile layer.
    if (!document.layerRefusal.empty()) return Fail(reason, mapPath, document.layerRefusal);
    if (chosen == layers.size()) return Fail(reason, mapPath, "the map has no tile layer");
    return true;
}

// The map is cleared here as well because a failed read returns before ApplyTiledMapRules could
// clear it.
bool ReadTiledMap(TiledDocumentReader read, const std::string& text, const std::string& mapPath,
                  const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason) {
    *map = TiledMap();
    TiledDocument document;
    return read(text, mapPath, readTileSet, &document, reason) &&
           ApplyTiledMapRules(document, mapPath, map, reason);
}
