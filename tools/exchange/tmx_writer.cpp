/*
 * Builds the text of an orthogonal map with one tile layer, and separately that of the tile set it
 * refers to. FormatTmx pulls the cells a row at a time through map.rowGids, in two passes: the
 * first only adds up how long the CSV would be, the second writes. If the CSV would exceed
 * map.largestFile, the second pass goes through zlib and base64 instead. rowGids must therefore
 * give the same gids for a row each time it is asked.
 */
#include "tools/exchange/tmx_writer.h"

#include <cstring>

#include "assets/zlib_stream.h"

namespace {

const char* const XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char* const Versions = "version=\"1.8\" tiledversion=\"1.8.2\"";

std::string Quoted(int64_t value) { return "\"" + std::to_string(value) + "\""; }

// Our names are plain; this keeps a name with markup characters well-formed.
std::string Escaped(const std::string& text) {
    // Going character by character means that an added "&amp;" is never escaped again: "a&<"
    // becomes "a&amp;&lt;".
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

size_t Digits(uint32_t value) {
    // Starts at 1 because 0 is also written with one digit; 1234 is divided three times and gives
    // 4.
    size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

const char Base64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(const std::vector<uint8_t>& bytes, std::string* text) {
    // Each started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    text->reserve(text->size() + (bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        // Bytes past the end count as zero bits, and their characters become '='. The single byte
        // 0x4D gives "TQ==".
        const uint32_t group = uint32_t{bytes[i]} << 16 |
                               (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (left > 2 ? uint32_t{bytes[i + 2]} : 0);
        *text += Base64Digits[group >> 18 & 63];
        *text += Base64Digits[group >> 12 & 63];
        *text += left > 1 ? Base64Digits[group >> 6 & 63] : '=';
        *text += left > 2 ? Base64Digits[group & 63] : '=';
    }
}

}  // namespace

bool FormatTmx(const TmxLayout& map, std::string* text, std::string* reason) {
    std::string head = XmlDeclaration;
    head += std::string("<map ") + Versions +
            " orientation=\"orthogonal\" renderorder=\"right-down\" width=" + Quoted(map.width) +
            " height=" + Quoted(map.height) + " tilewidth=" + Quoted(map.tileWidth) +
            " tileheight=" + Quoted(map.tileHeight) +
            " infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n";
    // Gid 0 is Tiled's empty cell, so the set starts at 1 and rowGids must number the sheet's
    // first tile 1.
    head += " <tileset firstgid=\"1\" source=\"" + Escaped(map.tileSetSource) + "\"/>\n";
    head += " <layer id=\"1\" name=\"" + Escaped(map.layerName) + "\" width=" +
            Quoted(map.width) + " height=" + Quoted(map.height) + ">\n";
    const char* const tail = "</data>\n </layer>\n</map>\n";
    const char* const csvStart = "  <data encoding=\"csv\">\n";

    // Tiled's CSV: a row per line, every value followed by a comma except the
    // last. Its size first, a row at a time.
    std::vector<uint32_t> gids(static_cast<size_t>(map.width));
    // Widened before multiplying: 50000 x 50000 cells would overflow a 32-bit product.
    const size_t cellCount = static_cast<size_t>(map.width) * static_cast<size_t>(map.height);
    size_t csvBytes = head.size() + std::strlen(csvStart) + std::strlen(tail);
    // A map 3 wide and 2 high has 5 commas and 2 line ends, which is 6 + 2 - 1 = 7.
    csvBytes += cellCount + static_cast<size_t>(map.height) - 1;  // commas and line ends
    for (int32_t r = 0; r < map.height; ++r) {
        map.rowGids(r, gids.data());
        for (const uint32_t gid : gids) csvBytes += Digits(gid);
    }

    *text = head;
    // The count is exact, so a CSV of just largestFile bytes is still written as CSV, and the
    // reserve below covers the whole text.
    if (csvBytes <= map.largestFile) {
        text->reserve(csvBytes);
        *text += csvStart;
        size_t cell = 0;
        for (int32_t r = 0; r < map.height; ++r) {
            map.rowGids(r, gids.data());
            for (const uint32_t gid : gids) {
                *text += std::to_string(gid);
                // Counts across rows, so the last value of a row still gets its comma and only the
                // map's final one goes without.
                if (++cell < cellCount) *text += ',';
            }
            *text += '\n';
        }
    } else {
        // Tiled's base64: the gids as little-endian 32-bit words, compressed.
        std::vector<uint8_t> packed;
        // Compressing row by row avoids holding all the raw cells at once, 4 bytes each; only the
        // packed bytes gather in memory.
        ZlibWriter writer(&packed, BestZlibPacking());
        std::vector<uint8_t> row(gids.size() * 4);
        for (int32_t r = 0; r < map.height; ++r) {
            map.rowGids(r, gids.data());
            for (size_t c = 0; c < gids.size(); ++c) {
                // Shifting fixes the byte order whatever the machine's own: 0x01020304 becomes 04
                // 03 02 01.
                for (size_t b = 0; b < 4; ++b) row[4 * c + b] = static_cast<uint8_t>(gids[c] >> 8 * b);
            }
            // On failure *text already holds the head, so the caller must not use it unless the
            // result is true.
            if (!writer.Add(row.data(), row.size(), reason)) return false;
        }
        // The stream is complete only after this, so the base64 step has to follow it.
        if (!writer.Finish(reason)) return false;
        *text += "  <data encoding=\"base64\" compression=\"zlib\">\n   ";
        AppendBase64(packed, text);
        *text += "\n  ";
    }
    *text += tail;
    return true;
}

// Has no way to fail: the numbers are written as given, and the caller must make tileCount,
// columns and the image's size agree.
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
