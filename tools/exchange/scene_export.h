#pragma once
// The files of `demo-assets export`, made in memory from the loaded data set:
//   scene.tmx    the map: one CSV tile layer "map", tile set tiles.tsx
//   tiles.tsx    the tile set: the tile size, the tile count, tiles.png
//   tiles.png    every tile, tile 0 first, 16 to a row (the rest of the last
//                row index 0), indexed with the full palette
//   veltor.png, korea.png   the sprites, indexed, their key colour
//                transparent (tRNS)
//   rimbo.png    the ten frames side by side, key colour transparent
//   palette.gpl  the palette (tools/exchange/gimp_palette.h)
// demo-assets import reads these back into the same six files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "assets/data_set_files.h"

// The six records as the programs' readers yield them; the map already passed
// the programs' checks against the tiles.
struct ExportSource {
    const Bitmap8* sweepingSprite;
    const Bitmap8* cornerSprite;
    const AnimationStrip* animation;
    const uint8_t* palette;
    const TileSet* tiles;
    const TileMap* map;
};

// The picture that stands for one of the set's three pictures in the
// exchange: its file's name with `ending` in place of its own ("veltor.png").
std::string ExchangePictureName(DataSetFile file, const char* ending = ".png");

// The six records, each released with the whole.
struct OwnedExportSource {
    std::unique_ptr<Bitmap8, void (*)(Bitmap8*)> sweepingSprite{nullptr, ReleaseBitmap8};
    std::unique_ptr<Bitmap8, void (*)(Bitmap8*)> cornerSprite{nullptr, ReleaseBitmap8};
    std::unique_ptr<AnimationStrip, void (*)(AnimationStrip*)> animation{nullptr,
                                                                         ReleaseAnimationStrip};
    std::unique_ptr<uint8_t, void (*)(uint8_t*)> palette{nullptr, ReleasePalette};
    std::unique_ptr<TileSet, void (*)(TileSet*)> tiles{nullptr, ReleaseTileSet};
    std::unique_ptr<TileMap, void (*)(TileMap*)> map{nullptr, ReleaseTileMap};

    ExportSource Source() const {
        return {sweepingSprite.get(), cornerSprite.get(), animation.get(),
                palette.get(),        tiles.get(),        map.get()};
    }
};

struct ExportedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// False with the reason when a picture cannot be a PNG (a side of 0) or the
// tiles are larger than a Tiled sheet here takes (4096 pixels a side).
bool ExportScene(const ExportSource& data, std::vector<ExportedFile>* files, std::string* reason);
