// The TMX reader, with an external tile set from the same input.

#include "fuzz/tiled_map_input.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmx_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TiledMapInput input = SplitTiledMapInput(data, size);
    TiledMap map;
    std::string reason;
    const bool read = ReadTiledMap(ReadTmxDocument, input.map, "scene.tmx", TileSetFromInput(input), &map, &reason);
    CheckTiledMap(read, map, reason);
    return 0;
}
