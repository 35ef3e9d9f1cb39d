#include "tools/exchange/tmx_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

#include "tools/exchange/tiled_attributes.h"
#include "tools/exchange/tiled_layer_data.h"
#include "tools/exchange/tmj_reader.h"

namespace {

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

int64_t LineOf(const std::string& text, ptrdiff_t offset) {
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    return 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n');
}

bool Parse(const std::string& text, const std::string& file, pugi::xml_document* document,
           std::string* reason) {
    const pugi::xml_parse_result parsed = document->load_buffer(text.data(), text.size());
    if (!parsed) {
        return Fail(reason, file, std::string("not XML that can be read (line ") +
                                      std::to_string(LineOf(text, parsed.offset)) + ": " +
                                      parsed.description() + ")");
    }
    return true;
}

// A whole-number attribute; `fallback` when it is absent and optional.
bool Number(const pugi::xml_node& node, const char* name, int64_t smallest, int64_t largest,
            const std::string& file, int64_t* value, std::string* reason,
            const int64_t* fallback = nullptr) {
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        if (fallback != nullptr) {
            *value = *fallback;
            return true;
        }
        return Fail(reason, file,
                    std::string("<") + node.name() + "> has no " + name + " attribute");
    }
    std::string why;
    if (!ParseWholeNumber(attribute.value(), std::string("<") + node.name() + "> " + name,
                          smallest, largest, value, &why)) {
        return Fail(reason, file, why);
    }
    return true;
}

// The attributes a <tileset> element has alike in a .tmx and a .tsx.
bool ReadTileSetElement(const pugi::xml_node& node, const std::string& file,
                        TiledTileSet* tileSet, std::string* reason) {
    int64_t tileWidth, tileHeight, margin, spacing, tileCount;
    const int64_t zero = 0;
    const int64_t unknown = -1;
    if (!Number(node, "tilewidth", 1, TiledMaxTileSide, file, &tileWidth, reason) ||
        !Number(node, "tileheight", 1, TiledMaxTileSide, file, &tileHeight, reason) ||
        !Number(node, "margin", 0, TiledMaxTileSide, file, &margin, reason, &zero) ||
        !Number(node, "spacing", 0, TiledMaxTileSide, file, &spacing, reason, &zero) ||
        !Number(node, "tilecount", 0, INT32_MAX, file, &tileCount, reason, &unknown)) {
        return false;
    }
    const pugi::xml_node image = node.child("image");
    if (!image || !image.attribute("source")) {
        return Fail(reason, file,
                    "the tile set is a collection of separate images; make it one sheet "
                    "(\"Based on Tileset Image\" in Tiled)");
    }
    tileSet->tileWidth = static_cast<int32_t>(tileWidth);
    tileSet->tileHeight = static_cast<int32_t>(tileHeight);
    tileSet->margin = static_cast<int32_t>(margin);
    tileSet->spacing = static_cast<int32_t>(spacing);
    tileSet->tileCount = static_cast<int32_t>(tileCount);
    tileSet->image = PathBeside(file, image.attribute("source").value());
    tileSet->where = file;
    return true;
}

// Tiled's old form: one <tile gid="..."/> per cell.
bool ReadXmlCells(const pugi::xml_node& data, size_t expected, const std::string& file,
                  std::vector<uint32_t>* cells, std::string* reason) {
    cells->clear();
    for (const pugi::xml_node& tile : data.children("tile")) {
        if (cells->size() == expected) {
            return Fail(reason, file, "the layer holds more cells than the map's " +
                                          std::to_string(expected));
        }
        int64_t gid;
        const int64_t empty = 0;
        if (!Number(tile, "gid", 0, UINT32_MAX, file, &gid, reason, &empty)) return false;
        cells->push_back(static_cast<uint32_t>(gid));
    }
    if (cells->size() != expected) {
        return Fail(reason, file, CellCountReason(cells->size(), expected));
    }
    return true;
}

bool ReadTileLayer(const pugi::xml_node& layer, const std::string& file, TiledMap* map,
                   std::string* reason) {
    map->layerName = layer.attribute("name").value();
    const std::string where = "layer \"" + map->layerName + "\"";
    int64_t width, height;
    const int64_t mapWidth = map->width;
    const int64_t mapHeight = map->height;
    if (!Number(layer, "width", 1, TiledMaxMapSide, file, &width, reason, &mapWidth) ||
        !Number(layer, "height", 1, TiledMaxMapSide, file, &height, reason, &mapHeight)) {
        return false;
    }
    if (width != map->width || height != map->height) {
        return Fail(reason, file, where + " is " + std::to_string(width) + " \u00d7 " +
                                      std::to_string(height) + " tiles; the map is " +
                                      std::to_string(map->width) + " \u00d7 " +
                                      std::to_string(map->height));
    }
    const pugi::xml_node data = layer.child("data");
    if (!data) return Fail(reason, file, where + " has no <data>");
    if (data.child("chunk")) return Fail(reason, file, where + " is stored in chunks (an infinite map)");
    const std::string encoding = data.attribute("encoding").value();
    const size_t expected = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::string why;
    bool read;
    if (encoding == "csv") {
        read = DecodeCsvCells(data.text().get(), expected, &map->cells, &why);
    } else if (encoding == "base64") {
        read = DecodeBase64Cells(data.text().get(), data.attribute("compression").value(),
                                 expected, &map->cells, &why);
    } else if (encoding.empty()) {
        return ReadXmlCells(data, expected, file, &map->cells, reason);
    } else {
        why = "encoding \"" + encoding + "\" is not read here; save the layer as CSV or base64";
        read = false;
    }
    if (!read) return Fail(reason, file, where + ": " + why);
    return true;
}

const char* LayerKind(const char* element) {
    if (std::strcmp(element, "layer") == 0) return "tile layer";
    if (std::strcmp(element, "objectgroup") == 0) return "object layer";
    if (std::strcmp(element, "imagelayer") == 0) return "image layer";
    if (std::strcmp(element, "group") == 0) return "group layer";
    return nullptr;
}

}  // namespace

bool ReadExternalTileSet(const std::string& path, const ReadTileSetFile& readTileSet,
                         TiledTileSet* tileSet, std::string* reason) {
    std::string text;
    if (!readTileSet(path, &text, reason)) return false;
    const bool json = path.size() >= 4 && (path.compare(path.size() - 4, 4, ".tsj") == 0 ||
                                           (path.size() >= 5 &&
                                            path.compare(path.size() - 5, 5, ".json") == 0));
    return json ? ReadTsj(text, path, tileSet, reason) : ReadTsx(text, path, tileSet, reason);
}

bool ReadTsx(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason) {
    pugi::xml_document document;
    if (!Parse(text, tileSetPath, &document, reason)) return false;
    const pugi::xml_node node = document.child("tileset");
    if (!node) return Fail(reason, tileSetPath, "no <tileset> element");
    return ReadTileSetElement(node, tileSetPath, tileSet, reason);
}

bool ReadTmx(const std::string& text, const std::string& mapPath,
             const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason) {
    *map = TiledMap();
    pugi::xml_document document;
    if (!Parse(text, mapPath, &document, reason)) return false;
    const pugi::xml_node root = document.child("map");
    if (!root) return Fail(reason, mapPath, "no <map> element");

    if (!AcceptMapKind(mapPath, root.attribute("orientation").value(),
                       std::strcmp(root.attribute("infinite").value(), "1") == 0, reason)) {
        return false;
    }
    int64_t width, height, tileWidth, tileHeight;
    if (!Number(root, "width", 1, TiledMaxMapSide, mapPath, &width, reason) ||
        !Number(root, "height", 1, TiledMaxMapSide, mapPath, &height, reason) ||
        !Number(root, "tilewidth", 1, TiledMaxTileSide, mapPath, &tileWidth, reason) ||
        !Number(root, "tileheight", 1, TiledMaxTileSide, mapPath, &tileHeight, reason)) {
        return false;
    }
    map->width = static_cast<int32_t>(width);
    map->height = static_cast<int32_t>(height);
    map->tileWidth = static_cast<int32_t>(tileWidth);
    map->tileHeight = static_cast<int32_t>(tileHeight);

    bool haveLayer = false;
    for (const pugi::xml_node& child : root.children()) {
        if (std::strcmp(child.name(), "tileset") == 0) {
            TiledTileSet tileSet;
            int64_t firstGid;
            if (!Number(child, "firstgid", 1, GidTileBits, mapPath, &firstGid, reason)) return false;
            const pugi::xml_attribute source = child.attribute("source");
            const bool read =
                source ? ReadExternalTileSet(PathBeside(mapPath, source.value()), readTileSet,
                                             &tileSet, reason)
                       : ReadTileSetElement(child, mapPath, &tileSet, reason);
            if (!read) return false;
            tileSet.firstGid = static_cast<uint32_t>(firstGid);
            map->tileSets.push_back(tileSet);
            continue;
        }
        const char* kind = LayerKind(child.name());
        if (kind == nullptr) continue;  // properties, editor settings
        if (!haveLayer && std::strcmp(child.name(), "layer") == 0) {
            if (!ReadTileLayer(child, mapPath, map, reason)) return false;
            haveLayer = true;
        } else {
            map->ignoredLayers.push_back("\"" + std::string(child.attribute("name").value()) +
                                         "\" (" + kind + ")");
        }
    }
    if (!haveLayer) return Fail(reason, mapPath, "the map has no tile layer");
    return true;
}
