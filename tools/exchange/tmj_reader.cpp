/*
 * Turns the JSON text of a map or a tile set into the records that the shared rules check. Parse
 * refuses deep nesting, surveys the text for the map's width and height and only then builds the
 * tree, so the number of cells expected is known before the gid arrays are read. ReadTmjDocument
 * walks that tree and moves base64 text and gids out of it, which is why the layer functions take
 * it as mutable and must visit a layer only once. Faults in tile sets and layers are stored in the
 * document as refusals, not returned.
 */
#include "tools/exchange/tmj_reader.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_tree.h"
#include "tools/exchange/tmx_reader.h"

namespace {

using Json = nlohmann::json;

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

// Tiled nests a few levels; the bound keeps the parsed tree (about 50 bytes
// an open bracket) and every walk over it small whatever the file holds.
constexpr int MaxJsonDepth = 64;

// Whether brackets outside strings nest deeper than MaxJsonDepth, found in
// one pass over the text before anything is parsed.
bool NestsTooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets after it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 64 brackets open at once still pass; the 65th ends the scan.
            if (++depth > MaxJsonDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// A member of another type reads as absent, so a name written as 5 gives "" and not the exception
// that get would throw.
std::string Text(const Json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string()) return std::string();
    return member->get<std::string>();
}

// As written: a string as it is, anything else as compact JSON, cut to
// TmjShownBytes; "" when absent.
std::string Written(const Json& object, const char* name) {
    const auto member = object.find(name);
    if (member == object.end()) return std::string();
    return member->is_string() ? CutText(member->get_ref<const std::string&>(), TmjShownBytes)
                               : ShownJson(*member, TmjShownBytes);
}

// Keeps the number as text beside the words for messages, leaving parsing and range to
// ReadTiledNumber. `present` is kept apart because an empty string in the file gives empty text
// too.
TiledNumber NumberOf(const Json& object, const char* name) {
    TiledNumber number;
    number.what = std::string("\"") + name + "\"";
    number.absent = std::string("no \"") + name + "\"";
    number.present = object.find(name) != object.end();
    number.text = Written(object, name);
    return number;
}

// The cells a gid array must hold to be the map's: the map's width x height,
// or 0 when those refuse the map, whose cells are then never needed.
size_t MapCells(const TmjSurvey& survey) {
    int64_t width, height;
    std::string unused;
    // File name and reason are left blank because ApplyTiledMapRules checks the same two members
    // again and words the refusal there.
    if (!ReadTiledNumber(NumberOf(survey.root, "width"), 1, TiledMaxMapSide, "", &width,
                         &unused) ||
        !ReadTiledNumber(NumberOf(survey.root, "height"), 1, TiledMaxMapSide, "", &height,
                         &unused)) {
        return 0;
    }
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

enum class TmjFile { Map, TileSet };

bool Parse(const std::string& text, const std::string& file, TmjFile kind, TmjTree* tree,
           std::string* reason) {
    if (NestsTooDeep(text)) {
        return Fail(reason, file, "arrays and objects nest more than " +
                                      std::to_string(MaxJsonDepth) + " deep");
    }
    TmjSurvey survey;
    // MapCells reads the root that the survey fills, so it must run only after SurveyTmj has
    // succeeded, as the || ensures. A tile set file has no map size to go by and passes 0.
    if (!SurveyTmj(text, {"width", "height"}, &survey) ||
        !ReadTmjTree(text, survey, kind == TmjFile::Map ? MapCells(survey) : 0, tree)) {
        return Fail(reason, file, "not a JSON object that can be read");
    }
    return true;
}

// Serves both the root of a tile set file and a set embedded in a map. A sheet image takes
// precedence: `tiles` is read as a collection only without one, and entries with no picture are
// left out.
TiledTileSetRecord TileSetObject(const Json& object) {
    TiledTileSetRecord record;
    ReadTileSetNumbers([&object](const char* name) { return NumberOf(object, name); }, &record);
    record.name = Text(object, "name");
    record.image = Text(object, "image");
    record.hasImage = !record.image.empty();
    record.transparent = Text(object, "transparentcolor");
    const auto tiles = object.find("tiles");
    if (!record.hasImage && tiles != object.end() && tiles->is_array()) {
        for (const Json& tile : *tiles) {
            if (!tile.is_object()) continue;
            const std::string image = Text(tile, "image");
            if (!image.empty()) record.tiles.push_back({NumberOf(tile, "id"), image});
        }
    }
    return record;
}

void ReadLayerData(Json& object, TmjTree* tree, TiledLayerRecord* layer) {
    layer->tiles = true;
    layer->width = NumberOf(object, "width");
    layer->height = NumberOf(object, "height");
    const auto data = object.find("data");
    if (data == object.end()) {
        // LayerCells puts these texts straight after the layer's name, so each begins with its own
        // space or colon.
        layer->dataRefusal = object.contains("chunks") ? " is stored in chunks (an infinite map)"
                                                       : " has no \"data\"";
        return;
    }
    if (data->is_string()) {
        layer->encoding = Text(object, "encoding");
        if (layer->encoding != "base64") {
            layer->dataRefusal = ": encoding \"" + layer->encoding + "\" is not read here";
            return;
        }
        layer->form = TiledDataForm::Base64;
        // Moved so that a large layer's text is not held twice; the tree's string must not be read
        // after this.
        layer->text = std::move(data->get_ref<std::string&>());
        layer->compression = Text(object, "compression");
        return;
    }
    TmjGidArray* cells = GidArrayOf(tree, *data);
    if (cells == nullptr) {
        layer->dataRefusal = ": \"data\" is neither an array nor a string";
        return;
    }
    layer->form = TiledDataForm::GidArray;
    layer->entries = cells->entries;
    layer->gids = std::move(cells->gids);
    // Place 0 means that no entry was refused; place 17 gives a text beginning "cell 17 is".
    if (cells->otherPlace != 0) {
        layer->gidRefusal = "cell " + std::to_string(cells->otherPlace) + " is " +
                            CutText(cells->otherShown, 24) + ", not a tile id";
    }
}

std::string LayerKind(const std::string& type) {
    if (type == "tilelayer") return "tile layer";
    if (type == "objectgroup") return "object layer";
    if (type == "imagelayer") return "image layer";
    if (type == "group") return "group layer";
    return type + " layer";
}

// The layers of the array in the order Tiled draws them, each group's after
// the group itself. The nesting is bounded by MaxJsonDepth.
void ReadLayers(Json& layers, int depth, TmjTree* tree, TiledDocument* document) {
    // Each level of groups costs two brackets, its object and its `layers` array, so a limit of 64
    // allows at most 32 nested calls.
    for (Json& entry : layers) {
        // Checked on each turn because a nested call may have set it, which must stop the outer
        // loops too; layers already added stay in the document.
        if (!document->layerRefusal.empty()) return;
        if (!entry.is_object()) {
            document->layerRefusal = "a layer is not an object";
            return;
        }
        TiledLayerRecord layer;
        const std::string type = Text(entry, "type");
        layer.kind = LayerKind(type);
        layer.name = Text(entry, "name");
        layer.depth = depth;
        const auto visible = entry.find("visible");
        // Only a written false hides a layer; a missing or non-boolean member counts as visible.
        layer.visible = visible == entry.end() || !visible->is_boolean() || visible->get<bool>();
        layer.opacity = Written(entry, "opacity");
        layer.offsetX = Written(entry, "offsetx");
        layer.offsetY = Written(entry, "offsety");
        layer.tint = Written(entry, "tintcolor");
        if (type == "tilelayer") ReadLayerData(entry, tree, &layer);
        // Added before its children are read, because PlaceLayers looks for a layer's group among
        // the records before it.
        document->layers.push_back(std::move(layer));
        const auto children = entry.find("layers");
        if (type == "group" && children != entry.end() && children->is_array()) {
            ReadLayers(*children, depth + 1, tree, document);
        }
    }
}

}  // namespace

bool ReadTsj(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason) {
    TmjTree tree;
    if (!Parse(text, tileSetPath, TmjFile::TileSet, &tree, reason)) return false;
    return ReadTiledTileSet(TileSetObject(tree.root), tileSetPath, tileSet, reason);
}

// Returns false only when Parse does. Other faults are left in the document, so that
// ApplyTiledMapRules can rank them among the map's own.
bool ReadTmjDocument(const std::string& text, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                     std::string* reason) {
    *document = TiledDocument();
    TmjTree tree;
    if (!Parse(text, mapPath, TmjFile::Map, &tree, reason)) return false;
    const Json& json = tree.root;
    document->orientation = Text(json, "orientation");
    const auto infinite = json.find("infinite");
    document->infinite = infinite != json.end() && infinite->is_boolean() && infinite->get<bool>();
    document->width = NumberOf(json, "width");
    document->height = NumberOf(json, "height");
    document->tileWidth = NumberOf(json, "tilewidth");
    document->tileHeight = NumberOf(json, "tileheight");

    const auto tileSets = json.find("tilesets");
    if (tileSets != json.end() && tileSets->is_array()) {
        for (const Json& entry : *tileSets) {
            if (!entry.is_object()) {
                // An earlier set's refusal is kept, so the first fault is the one reported.
                if (document->tileSetRefusal.empty()) {
                    document->tileSetRefusal = mapPath + ": a tile set is not an object";
                }
                break;
            }
            const std::string source = Text(entry, "source");
            // A set with a source is passed with an empty record, and its other members here,
            // apart from firstgid, are not read.
            AddTiledTileSet(NumberOf(entry, "firstgid"), source,
                            source.empty() ? TileSetObject(entry) : TiledTileSetRecord(), mapPath,
                            readTileSet, document);
        }
    }

    // Looked up through tree.root because `json` is const and ReadLayers moves data out of the
    // tree.
    const auto layers = tree.root.find("layers");
    if (layers != tree.root.end() && layers->is_array()) ReadLayers(*layers, 0, &tree, document);
    return true;
}
