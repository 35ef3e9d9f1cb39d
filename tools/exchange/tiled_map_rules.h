#pragma once
// The demo's rules over what a Tiled map file says, the same for both forms:
// - the map is orthogonal and of a fixed size;
// - the map's sides are 1 to TiledMaxMapSide tiles, its tiles 1 to
//   TiledMaxTileSide pixels a side;
// - the map is the first visible tile layer in the order Tiled draws them
//   (groups' layers included; a layer in a hidden group is hidden), or the
//   first tile layer when none is visible; it is the map's size and its data
//   holds exactly a cell for each of its places; every other layer is listed
//   in ignoredLayers, and what Tiled would show that the demo cannot in
//   dropped, for the caller's warnings.
// Refused with the reason, which starts with mapPath, in that order; a tile
// set that could not be read is refused after the map's sizes.

#include <string>

#include "tools/exchange/tiled_document.h"
#include "tools/exchange/tiled_map.h"

bool ApplyTiledMapRules(const TiledDocument& document, const std::string& mapPath, TiledMap* map,
                        std::string* reason);

// One of the readers' documents (ReadTmxDocument, ReadTmjDocument), then the
// rules over it.
using TiledDocumentReader = bool (*)(const std::string& text, const std::string& mapPath,
                                     const ReadTileSetFile& readTileSet, TiledDocument* document,
                                     std::string* reason);
bool ReadTiledMap(TiledDocumentReader read, const std::string& text, const std::string& mapPath,
                  const ReadTileSetFile& readTileSet, TiledMap* map, std::string* reason);
