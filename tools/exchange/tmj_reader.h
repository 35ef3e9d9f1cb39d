#pragma once
// Reads a Tiled map in its JSON form (.tmj or .json, as `tiled --export-map
// json` writes it) and JSON tile sets (.tsj), into the same record and with
// the same rules as the XML reader (tools/exchange/tmx_reader.h): a layer's data is an
// array of gids or a base64 string (plain, zlib or gzip); external tile sets
// may be .tsx or .tsj.

#include <string>

#include "tools/exchange/tiled_document.h"
#include "tools/exchange/tiled_map.h"

// What the file says; false only for text that is not a JSON object.
bool ReadTmjDocument(const std::string& text, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                     std::string* reason);

// The document, then the map's rules over it (tools/exchange/tiled_map_rules.h).
bool ReadTmj(const std::string& text, const std::string& mapPath,
             const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason);

bool ReadTsj(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason);
