#pragma once
// Reads a Tiled map in its XML form (.tmx) and the XML tile sets (.tsx) it
// may name, as Tiled 1.8 writes them.
//
// Taken: an orthogonal, fixed-size map; its tile sets, embedded or external
// (each a single sheet image with its tile size, margin, spacing and tile
// count); its first tile layer in CSV, base64 (plain, zlib or gzip) or
// Tiled's old one-element-per-tile XML. Every later layer (tile, object,
// image or group) is listed in ignoredLayers for the caller's warning.
// Refused with the reason, which starts with the name of the file at fault:
// XML that does not parse (with its line), another orientation, an infinite
// map, a map or layer size outside 1 to TiledMaxMapSide, a map without a tile
// layer, a tile set of separate images, a tile size outside 1 to
// TiledMaxTileSide, and layer data in any other encoding or of the wrong size.

#include <string>

#include "tools/exchange/tiled_map.h"

// mapPath names the map in messages and is where the paths it holds start.
bool ReadTmx(const std::string& text, const std::string& mapPath,
             const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason);

// A .tsx at tileSetPath; firstGid is left for the map to give.
bool ReadTsx(const std::string& text, const std::string& tileSetPath, TiledTileSet* tileSet,
             std::string* reason);

// The tile set at path (from the map's directory) as its ending says: .tsx is
// XML, .tsj and .json are Tiled's JSON.
bool ReadExternalTileSet(const std::string& path, const ReadTileSetFile& readTileSet,
                         TiledTileSet* tileSet, std::string* reason);
