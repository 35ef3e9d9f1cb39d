#include "tools/exchange/tmx_writer.h"

namespace {

const char* const XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char* const Versions = "version=\"1.8\" tiledversion=\"1.8.2\"";

std::string Quoted(int64_t value) { return "\"" + std::to_string(value) + "\""; }

// Our names are plain; this keeps a name with markup characters well-formed.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

std::string FormatTmx(const TmxLayout& map) {
    std::string text = XmlDeclaration;
    text += std::string("<map ") + Versions +
            " orientation=\"orthogonal\" renderorder=\"right-down\" width=" + Quoted(map.width) +
            " height=" + Quoted(map.height) + " tilewidth=" + Quoted(map.tileWidth) +
            " tileheight=" + Quoted(map.tileHeight) +
            " infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    text += " <tileset firstgid=\"1\" source=\"" + Escaped(map.tileSetSource) + "\"/>\n";
    text += " <layer id=\"1\" name=\"" + Escaped(map.layerName) + "\" width=" +
            Quoted(map.width) + " height=" + Quoted(map.height) + ">\n";
    text += "  <data encoding=\"csv\">\n";
    // Tiled's CSV: a row per line, every value followed by a comma except the last.
    size_t cell = 0;
    for (int32_t r = 0; r < map.height; ++r) {
        for (int32_t c = 0; c < map.width; ++c, ++cell) {
            text += std::to_string(map.cells[cell]);
            if (cell + 1 < map.cells.size()) text += ',';
        }
        text += '\n';
    }
    text += "</data>\n </layer>\n</map>\n";
    return text;
}

std::string FormatTsx(const TsxLayout& tileSet) {
    std::string text = XmlDeclaration;
    text += std::string("<tileset ") + Versions + " name=\"" + Escaped(tileSet.name) +
            "\" tilewidth=" + Quoted(tileSet.tileWidth) + " tileheight=" +
            Quoted(tileSet.tileHeight) + " tilecount=" + Quoted(tileSet.tileCount) +
            " columns=" + Quoted(tileSet.columns) + ">\n";
    text += " <image source=\"" + Escaped(tileSet.imageSource) + "\" width=" +
            Quoted(tileSet.imageWidth) + " height=" + Quoted(tileSet.imageHeight) + "/>\n";
    text += "</tileset>\n";
    return text;
}
