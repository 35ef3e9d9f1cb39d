#pragma once
// Reads a Tiled map in its JSON form (.tmj or .json, as `tiled --export-map
// json` writes it) and JSON tile sets (.tsj), into the same record as the XML
// reader (tools/exchange/tmx_reader.h), for the same rules: groups hold
// their layers in "layers"; a layer's data is an array of gids or a base64
// string (plain, zlib or gzip); external tile sets may be .tsx or .tsj.
// An array of gids costs 4 bytes a cell, and nothing when it cannot be the
// map's (tools/exchange/tmj_tree.h).

#include <string>

#include "tools/exchange/tiled_document.h"
#include "tools/exchange/tiled_map.h"

// What the file says; false only for text that is not a JSON object.
bool ReadTmjDocument(const std::string& text, const std::string& mapPath,
                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                     std::string* reason);

bool ReadTsj(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason);
