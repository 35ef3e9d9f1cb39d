#pragma once
// Reads a Tiled map in its JSON form (.tmj or .json, as `tiled --export-map
// json` writes it) and JSON tile sets (.tsj), into the same record and with
// the same rules as the XML reader (tools/exchange/tmx_reader.h): a layer's data is an
// array of gids or a base64 string (plain, zlib or gzip); external tile sets
// may be .tsx or .tsj.

#include <string>

#include "tools/exchange/tiled_map.h"

bool ReadTmj(const std::string& text, const std::string& mapPath,
             const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason);

bool ReadTsj(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason);
