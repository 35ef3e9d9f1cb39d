/*
 * Turns Tiled's XML, already in memory as text, into plain records, leaving the judging of their
 * values to the shared tile set and map rules. ReadTmxDocument parses the text, copies the map's
 * attributes, hands every <tileset> to AddTiledTileSet and then walks the layers, groups
 * recursively. Numbers travel as text together with the words a message about them needs. Text
 * that cannot be parsed, or that has the wrong root, ends the read with false; trouble inside a
 * layer is stored in the record or document instead, and the read still returns true.
 */
#include "tools/exchange/tmx_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tools/exchange/tiled_attributes.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_reader.h"

namespace {

// The result is false by design, so that a caller can refuse in one statement. The file's name
// comes first, as in "a.tmx: no <map> element".
bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

// Line numbers start at 1: in "a\nb" offset 2 has one line end before it and gives 2. The offset
// is clamped to the text, since counting up to a negative or too large one would run outside the
// string.
int64_t LineOf(const std::string& text, ptrdiff_t offset) {
    const size_t end = std::min(text.size(), static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)));
    return 1 + std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n');
}

// The parsed tree takes about a hundred bytes a tag, far more than the tag's
// text: the bound keeps it small. A layer that large is CSV or base64, which
// hold its cells in one tag.
constexpr size_t MaxTags = size_t{1} << 22;

bool Parse(const std::string& text, const std::string& file, pugi::xml_document* document,
           std::string* reason) {
    // Every tag opens with '<'; comments and CDATA may add more, never fewer.
    if (static_cast<size_t>(std::count(text.begin(), text.end(), '<')) > MaxTags) {
        return Fail(reason, file, "holds more than " + std::to_string(MaxTags) +
                                      " tags, which is more than is read; save large layers "
                                      "as CSV or base64");
    }
    // load_buffer parses its own copy of the text, so the nodes depend on the document alone.
    // Every node or attribute handle taken from it is valid only while that document lives.
    const pugi::xml_parse_result parsed = document->load_buffer(text.data(), text.size());
    if (!parsed) {
        return Fail(reason, file, std::string("not XML that can be read (line ") +
                                      std::to_string(LineOf(text, parsed.offset)) + ": " +
                                      parsed.description() + ")");
    }
    return true;
}

// Converts nothing: the raw text is kept with both messages ready, for example "<map> width" and
// "<map> has no width attribute". An absent attribute and an empty one both give empty text, so
// only `present` tells them apart.
TiledNumber NumberOf(const pugi::xml_node& node, const char* name) {
    TiledNumber number;
    number.what = std::string("<") + node.name() + "> " + name;
    number.absent = std::string("<") + node.name() + "> has no " + name + " attribute";
    const pugi::xml_attribute attribute = node.attribute(name);
    number.present = static_cast<bool>(attribute);
    number.text = attribute.value();
    return number;
}

// The attributes a <tileset> element has alike in a .tmx and a .tsx.
TiledTileSetRecord TileSetElement(const pugi::xml_node& node) {
    TiledTileSetRecord record;
    ReadTileSetNumbers([&node](const char* name) { return NumberOf(node, name); }, &record);
    record.name = node.attribute("name").value();
    const pugi::xml_node image = node.child("image");
    // No check for a missing <image> is needed: pugixml answers from an empty node with an empty
    // attribute, which tests false and has "" as its value.
    const pugi::xml_attribute source = image.attribute("source");
    record.hasImage = static_cast<bool>(source);
    record.image = source.value();
    record.transparent = image.attribute("trans").value();
    // The set's own image wins; single tile images are looked for only without one. A <tile> that
    // has no image source, such as one that only carries properties, adds no entry.
    if (!record.hasImage) {
        for (const pugi::xml_node& tile : node.children("tile")) {
            const pugi::xml_attribute tileSource = tile.child("image").attribute("source");
            if (tileSource) record.tiles.push_back({NumberOf(tile, "id"), tileSource.value()});
        }
    }
    return record;
}

// Tiled's old form: one <tile gid="..."/> per cell, read up to the first gid
// that is not one.
void ReadListedGids(const pugi::xml_node& data, TiledLayerRecord* layer) {
    layer->form = TiledDataForm::TileList;
    // Gids read before a bad one stay in the layer. With gids "5", "x", "7" the list ends as just
    // 5, and 7 is never looked at.
    for (const pugi::xml_node& tile : data.children("tile")) {
        const pugi::xml_attribute attribute = tile.attribute("gid");
        int64_t gid = 0;  // an empty cell when absent
        if (attribute && !ParseWholeNumber(attribute.value(), "<tile> gid", 0, UINT32_MAX, &gid,
                                           &layer->gidRefusal)) {
            return;
        }
        // The range given to ParseWholeNumber ends at UINT32_MAX, which is what lets this cast
        // keep the whole value, flip bits included.
        layer->gids.push_back(static_cast<uint32_t>(gid));
    }
}

void ReadTileLayer(const pugi::xml_node& node, TiledLayerRecord* layer) {
    layer->tiles = true;
    layer->width = NumberOf(node, "width");
    layer->height = NumberOf(node, "height");
    const pugi::xml_node data = node.child("data");
    if (!data) {
        // The refusals in this method start with a space or a colon because they continue a
        // sentence and are not whole messages themselves.
        layer->dataRefusal = " has no <data>";
        return;
    }
    // Must come before the encoding is looked at. A chunked layer names an encoding too, but its
    // text sits inside the <chunk> elements, so <data> itself would be read as CSV or base64 with
    // no text.
    if (data.child("chunk")) {
        layer->dataRefusal = " is stored in chunks (an infinite map)";
        return;
    }
    layer->encoding = data.attribute("encoding").value();
    if (layer->encoding == "csv") {
        layer->form = TiledDataForm::Csv;
        layer->text = data.text().get();
    } else if (layer->encoding == "base64") {
        layer->form = TiledDataForm::Base64;
        layer->text = data.text().get();
        // Taken as written, without checking that it is a known kind; it is empty for plain
        // base64.
        layer->compression = data.attribute("compression").value();
    } else if (layer->encoding.empty()) {
        // The old form has no encoding attribute, and an absent attribute reads as an empty
        // string.
        ReadListedGids(data, layer);
    } else {
        layer->dataRefusal = ": encoding \"" + layer->encoding +
                             "\" is not read here; save the layer as CSV or base64";
    }
}

// Null means that the element is not a layer, which makes ReadLayers skip it.
const char* LayerKind(const char* element) {
    if (std::strcmp(element, "layer") == 0) return "tile layer";
    if (std::strcmp(element, "objectgroup") == 0) return "object layer";
    if (std::strcmp(element, "imagelayer") == 0) return "image layer";
    if (std::strcmp(element, "group") == 0) return "group layer";
    return nullptr;
}

// Groups nest a few levels in real maps; the bound keeps the walk's stack
// small whatever the file holds.
constexpr int MaxGroupDepth = 64;

// The layers under parent in the order Tiled draws them, each group's after
// the group itself.
void ReadLayers(const pugi::xml_node& parent, int depth, TiledDocument* document) {
    for (const pugi::xml_node& child : parent.children()) {
        // The recursive call returns nothing, so this text is the only sign that a deeper level
        // gave up. Testing it before each child stops every outer loop as well.
        if (!document->layerRefusal.empty()) return;
        const char* kind = LayerKind(child.name());
        if (kind == nullptr) continue;  // tile sets, properties, editor settings
        TiledLayerRecord layer;
        layer.kind = kind;
        layer.name = child.attribute("name").value();
        layer.depth = depth;
        // Only the exact text "0" hides a layer; an absent attribute reads as "" and leaves it
        // visible.
        layer.visible = std::strcmp(child.attribute("visible").value(), "0") != 0;
        layer.opacity = child.attribute("opacity").value();
        layer.offsetX = child.attribute("offsetx").value();
        layer.offsetY = child.attribute("offsety").value();
        layer.tint = child.attribute("tintcolor").value();
        const bool group = std::strcmp(child.name(), "group") == 0;
        if (std::strcmp(child.name(), "layer") == 0) ReadTileLayer(child, &layer);
        // Added before the descent below, which is what puts a group ahead of its own layers in
        // the list.
        document->layers.push_back(std::move(layer));
        if (group && child.first_child()) {
            // Layers directly under <map> have depth 0, so groups may fill depths 0 to 63. A group
            // at depth 63 passes when empty, but with any child, even just properties, 63 + 1
            // reaches the bound and the walk ends.
            if (depth + 1 >= MaxGroupDepth) {
                document->layerRefusal =
                    "groups nest more than " + std::to_string(MaxGroupDepth) + " deep";
                return;
            }
            ReadLayers(child, depth + 1, document);
        }
    }
}

}  // namespace

bool ReadExternalTileSet(const std::string& path, const ReadTileSetFile& readTileSet,
                         TiledTileSet* tileSet, std::string* reason) {
    std::string text;
    if (!readTileSet(path, &text, reason)) return false;
    // The lengths are tested first because size() - 4 on a shorter path would wrap round and make
    // compare throw. The match is case-sensitive, and any other ending goes to the XML reader.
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
    return ReadTiledTileSet(TileSetElement(node), tileSetPath, tileSet, reason);
}

bool ReadTmxDocument(const std::string& text, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                     std::string* reason) {
    *document = TiledDocument();
    pugi::xml_document xml;
    if (!Parse(text, mapPath, &xml, reason)) return false;
    const pugi::xml_node root = xml.child("map");
    if (!root) return Fail(reason, mapPath, "no <map> element");

    document->orientation = root.attribute("orientation").value();
    // Any value but "1", or none, counts as a finite map.
    document->infinite = std::strcmp(root.attribute("infinite").value(), "1") == 0;
    document->width = NumberOf(root, "width");
    document->height = NumberOf(root, "height");
    document->tileWidth = NumberOf(root, "tilewidth");
    document->tileHeight = NumberOf(root, "tileheight");
    // A <tileset> with a source is external: its other attributes are in the named file, so an
    // empty record goes along. Sets are added in the file's order, and one that cannot be used
    // does not end this loop.
    for (const pugi::xml_node& child : root.children("tileset")) {
        const std::string source = child.attribute("source").value();
        AddTiledTileSet(NumberOf(child, "firstgid"), source,
                        source.empty() ? TileSetElement(child) : TiledTileSetRecord(), mapPath,
                        readTileSet, document);
    }
    ReadLayers(root, 0, document);
    // True even when layerRefusal or a layer's own refusal is set, so a caller must look at those
    // before using the layers.
    return true;
}
