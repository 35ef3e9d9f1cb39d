#pragma once
// Reads a Tiled map in its XML form (.tmx) and the XML tile sets (.tsx) it
// may name, as Tiled 1.8 writes them.
//
// Read: the map's kind and sizes; its tile sets, embedded or external (a
// sheet image with its tile size, margin, spacing, tile count and
// transparent colour, or a collection of single images); its layers (tile,
// object, image or group, a group's own after it, each with its visibility,
// opacity, offset and tint), a tile layer's data in CSV, base64 (plain, zlib
// or gzip) or Tiled's old one-element-per-tile XML. What the map is, the
// rules decide: ReadTiledMap(ReadTmxDocument, ...) reads one
// (tools/exchange/tiled_map_rules.h). What cannot be read keeps its reason,
// which starts with the name of the file at fault: a tile set with no image
// or with a tile size outside 1 to TiledMaxTileSide, layer data in any other
// encoding, groups nested more than 64 deep.

#include <string>

#include "tools/exchange/tiled_document.h"
#include "tools/exchange/tiled_map.h"

// What the file says; false only for XML that does not parse or has no <map>.
// mapPath names the map in messages and is where the paths it holds start.
bool ReadTmxDocument(const std::string& text, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                     std::string* reason);

// A .tsx at tileSetPath; firstGid is left for the map to give.
bool ReadTsx(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason);

// The tile set at path (from the map's directory) as its ending says: .tsx is
// XML, .tsj and .json are Tiled's JSON.
bool ReadExternalTileSet(const std::string& path, const ReadTileSetFile& readTileSet,
                         TiledTileSet* tileSet, std::string* reason);
