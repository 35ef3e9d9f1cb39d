#include "tools/exchange/tiled_map_rules.h"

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

bool LayerCells(const TiledLayerRecord& layer, const std::string& where, size_t expected,
                const std::string& file, std::vector<uint32_t>* cells, std::string* reason) {
    std::string why;
    switch (layer.form) {
    case TiledDataForm::Unreadable:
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
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
    return LayerCells(layer, where, expected, file, &map->cells, reason);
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
    if (!document.tileSetRefusal.empty()) {
        *reason = document.tileSetRefusal;
        return false;
    }
    map->tileSets = document.tileSets;

    bool haveLayer = false;
    for (const TiledLayerRecord& layer : document.layers) {
        if (!haveLayer && layer.tiles) {
            if (!ReadTileLayer(layer, mapPath, map, reason)) return false;
            haveLayer = true;
        } else {
            map->ignoredLayers.push_back("\"" + layer.name + "\" (" + layer.kind + ")");
        }
    }
    if (!document.layerRefusal.empty()) return Fail(reason, mapPath, document.layerRefusal);
    if (!haveLayer) return Fail(reason, mapPath, "the map has no tile layer");
    return true;
}

bool ReadTiledMap(TiledDocumentReader read, const std::string& text, const std::string& mapPath,
                  const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason) {
    *map = TiledMap();
    TiledDocument document;
    return read(text, mapPath, readTileSet, &document, reason) &&
           ApplyTiledMapRules(document, mapPath, map, reason);
}
