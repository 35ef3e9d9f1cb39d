#include "tools/exchange/tmj_reader.h"

#include <nlohmann/json.hpp>

#include "tools/exchange/tiled_attributes.h"
#include "tools/exchange/tiled_layer_data.h"
#include "tools/exchange/tmx_reader.h"

namespace {

using Json = nlohmann::json;

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

bool Parse(const std::string& text, const std::string& file, Json* json, std::string* reason) {
    *json = Json::parse(text, nullptr, false);
    if (json->is_discarded() || !json->is_object()) {
        return Fail(reason, file, "not a JSON object that can be read");
    }
    return true;
}

// A whole-number member of object; `fallback` when it is absent and optional.
bool Number(const Json& object, const char* name, int64_t smallest, int64_t largest,
            const std::string& file, int64_t* value, std::string* reason,
            const int64_t* fallback = nullptr) {
    const auto member = object.find(name);
    if (member == object.end()) {
        if (fallback != nullptr) {
            *value = *fallback;
            return true;
        }
        return Fail(reason, file, std::string("no \"") + name + "\"");
    }
    std::string text;
    if (member->is_number_integer()) {
        text = member->dump();
    } else {
        text = member->is_string() ? member->get<std::string>() : member->dump();
    }
    std::string why;
    if (!ParseWholeNumber(text, std::string("\"") + name + "\"", smallest, largest, value, &why)) {
        return Fail(reason, file, why);
    }
    return true;
}

std::string Text(const Json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return std::string();
    return member->get<std::string>();
}

bool ReadTileSetObject(const Json& object, const std::string& file, TiledTileSet* tileSet,
                       std::string* reason) {
    int64_t tileWidth, tileHeight, margin, spacing, tileCount;
    const int64_t zero = 0;
    const int64_t unknown = -1;
    if (!Number(object, "tilewidth", 1, TiledMaxTileSide, file, &tileWidth, reason) ||
        !Number(object, "tileheight", 1, TiledMaxTileSide, file, &tileHeight, reason) ||
        !Number(object, "margin", 0, TiledMaxTileSide, file, &margin, reason, &zero) ||
        !Number(object, "spacing", 0, TiledMaxTileSide, file, &spacing, reason, &zero) ||
        !Number(object, "tilecount", 0, INT32_MAX, file, &tileCount, reason, &unknown)) {
        return false;
    }
    const std::string image = Text(object, "image");
    if (image.empty()) {
        return Fail(reason, file,
                    "the tile set is a collection of separate images; make it one sheet "
                    "(\"Based on Tileset Image\" in Tiled)");
    }
    tileSet->tileWidth = static_cast<int32_t>(tileWidth);
    tileSet->tileHeight = static_cast<int32_t>(tileHeight);
    tileSet->margin = static_cast<int32_t>(margin);
    tileSet->spacing = static_cast<int32_t>(spacing);
    tileSet->tileCount = static_cast<int32_t>(tileCount);
    tileSet->image = PathBeside(file, image);
    tileSet->where = file;
    return true;
}

bool ReadLayerData(const Json& layer, const std::string& file, const std::string& where,
                   size_t expected, std::vector<uint32_t>* cells, std::string* reason) {
    const auto data = layer.find("data");
    if (data == layer.end()) {
        return Fail(reason, file, where + (layer.contains("chunks")
                                               ? " is stored in chunks (an infinite map)"
                                               : " has no \"data\""));
    }
    std::string why;
    if (data->is_string()) {
        const std::string encoding = Text(layer, "encoding");
        if (encoding != "base64") {
            return Fail(reason, file, where + ": encoding \"" + encoding + "\" is not read here");
        }
        if (!DecodeBase64Cells(data->get<std::string>(), Text(layer, "compression"), expected,
                               cells, &why)) {
            return Fail(reason, file, where + ": " + why);
        }
        return true;
    }
    if (!data->is_array()) return Fail(reason, file, where + ": \"data\" is neither an array nor a string");
    if (data->size() != expected) {
        return Fail(reason, file, where + ": " + CellCountReason(data->size(), expected));
    }
    cells->clear();
    cells->reserve(expected);
    for (const Json& gid : *data) {
        if (!gid.is_number_unsigned() || gid.get<uint64_t>() > UINT32_MAX) {
            return Fail(reason, file, where + ": cell " + std::to_string(cells->size() + 1) +
                                          " is " + gid.dump().substr(0, 24) + ", not a tile id");
        }
        cells->push_back(static_cast<uint32_t>(gid.get<uint64_t>()));
    }
    return true;
}

std::string LayerKind(const std::string& type) {
    if (type == "tilelayer") return "tile layer";
    if (type == "objectgroup") return "object layer";
    if (type == "imagelayer") return "image layer";
    if (type == "group") return "group layer";
    return type + " layer";
}

}  // namespace

bool ReadTsj(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason) {
    Json json;
    if (!Parse(text, tileSetPath, &json, reason)) return false;
    return ReadTileSetObject(json, tileSetPath, tileSet, reason);
}

bool ReadTmj(const std::string& text, const std::string& mapPath,
             const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason) {
    *map = TiledMap();
    Json json;
    if (!Parse(text, mapPath, &json, reason)) return false;
    const auto infinite = json.find("infinite");
    if (!AcceptMapKind(mapPath, Text(json, "orientation"),
                       infinite != json.end() && infinite->is_boolean() && infinite->get<bool>(),
                       reason)) {
        return false;
    }
    int64_t width, height, tileWidth, tileHeight;
    if (!Number(json, "width", 1, TiledMaxMapSide, mapPath, &width, reason) ||
        !Number(json, "height", 1, TiledMaxMapSide, mapPath, &height, reason) ||
        !Number(json, "tilewidth", 1, TiledMaxTileSide, mapPath, &tileWidth, reason) ||
        !Number(json, "tileheight", 1, TiledMaxTileSide, mapPath, &tileHeight, reason)) {
        return false;
    }
    map->width = static_cast<int32_t>(width);
    map->height = static_cast<int32_t>(height);
    map->tileWidth = static_cast<int32_t>(tileWidth);
    map->tileHeight = static_cast<int32_t>(tileHeight);

    const auto tileSets = json.find("tilesets");
    if (tileSets != json.end() && tileSets->is_array()) {
        for (const Json& entry : *tileSets) {
            if (!entry.is_object()) return Fail(reason, mapPath, "a tile set is not an object");
            TiledTileSet tileSet;
            int64_t firstGid;
            if (!Number(entry, "firstgid", 1, GidTileBits, mapPath, &firstGid, reason)) return false;
            const std::string source = Text(entry, "source");
            const bool read = !source.empty()
                                  ? ReadExternalTileSet(PathBeside(mapPath, source), readTileSet,
                                                        &tileSet, reason)
                                  : ReadTileSetObject(entry, mapPath, &tileSet, reason);
            if (!read) return false;
            tileSet.firstGid = static_cast<uint32_t>(firstGid);
            map->tileSets.push_back(tileSet);
        }
    }

    bool haveLayer = false;
    const auto layers = json.find("layers");
    if (layers != json.end() && layers->is_array()) {
        for (const Json& layer : *layers) {
            if (!layer.is_object()) return Fail(reason, mapPath, "a layer is not an object");
            const std::string type = Text(layer, "type");
            const std::string name = Text(layer, "name");
            if (haveLayer || type != "tilelayer") {
                map->ignoredLayers.push_back("\"" + name + "\" (" + LayerKind(type) + ")");
                continue;
            }
            map->layerName = name;
            const std::string where = "layer \"" + name + "\"";
            int64_t layerWidth, layerHeight;
            if (!Number(layer, "width", 1, TiledMaxMapSide, mapPath, &layerWidth, reason, &width) ||
                !Number(layer, "height", 1, TiledMaxMapSide, mapPath, &layerHeight, reason,
                        &height)) {
                return false;
            }
            if (layerWidth != width || layerHeight != height) {
                return Fail(reason, mapPath, where + " is " + std::to_string(layerWidth) +
                                                 " \u00d7 " + std::to_string(layerHeight) +
                                                 " tiles; the map is " + std::to_string(width) +
                                                 " \u00d7 " + std::to_string(height));
            }
            const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
            if (!ReadLayerData(layer, mapPath, where, expected, &map->cells, reason)) return false;
            haveLayer = true;
        }
    }
    if (!haveLayer) return Fail(reason, mapPath, "the map has no tile layer");
    return true;
}
