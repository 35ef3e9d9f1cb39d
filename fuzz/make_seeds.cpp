// Writes the fuzzers' seed corpora, each directory named after its fuzz target
// without the "fuzz_" prefix: the files of the default data set (made into
// DATA_DIR with the tool's own code), a few small files per reader from the
// readers' test builders, and for the load step the six files packed into one
// input: the default set and small scenes with every tile shape the scroller
// copies differently, at both screen sizes, and the two maps on either side of
// the limit of 32-bit pixel offsets. The importer's readers get the default
// set as `demo-assets export` writes it (its PNGs; its map, as TMX and as
// Tiled JSON, each followed by a NUL and tiles.tsx) and small maps in every
// layer encoding; the BMP reader, a sprite of the set and a file of each form.
//   fuzz_make_seeds CORPUS_ROOT DATA_DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/byte_reader.h"
#include "assets/data_file_writers.h"
#include "assets/data_files.h"
#include "assets/data_set_files.h"
#include "fuzz/load_step_input.h"
#include "tests/assets/asset_file_builders.h"
#include "tools/art/default_data.h"
#include "tools/exchange/scene_export.h"

namespace {

bool WriteSeed(const std::filesystem::path& directory, const std::string& name,
               const Bytes& bytes) {
    std::filesystem::create_directories(directory);
    const std::string path = (directory / name).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot write %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

bool ReadWhole(const std::filesystem::path& path, Bytes* bytes) {
    std::ifstream in(path, std::ios::binary);
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "fuzz_make_seeds: cannot read %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// The six files of a scene, by what they hold.
Bytes& FileOf(Bytes (&files)[LoadStepFileCount], DataSetFile file) {
    return files[DataSetIndex(file)];
}
const Bytes& FileOf(const Bytes (&files)[LoadStepFileCount], DataSetFile file) {
    return files[DataSetIndex(file)];
}

// A map of width x height cells, each naming one of the first `count` tiles.
Bytes MapOfTiles(int32_t width, int32_t height, int32_t count) {
    std::vector<int16_t> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t cell = 0; cell < cells.size(); ++cell) {
        cells[cell] = static_cast<int16_t>(cell % static_cast<size_t>(count));
    }
    return EncodeTileMap(static_cast<int16_t>(width), static_cast<int16_t>(height), cells.data());
}

// A small scene with tiles of 2^widthShift x 2^heightShift pixels on a map of
// columns x rows tiles (0: the least that the largest frame needs).
void SmallScene(Bytes (&files)[LoadStepFileCount], uint8_t widthShift, uint8_t heightShift,
                int16_t count = 4, int32_t columns = 0, int32_t rows = 0) {
    FileOf(files, DataSetFile::SweepingSprite) = BuildBmp({13, 5, 0});
    FileOf(files, DataSetFile::CornerSprite) = BuildBmp({7, -9, 16});
    FileOf(files, DataSetFile::Animation) = BuildAnimationStrip();
    FileOf(files, DataSetFile::Palette) = BuildPalette();
    FileOf(files, DataSetFile::TileSet) = BuildTileSet(widthShift, heightShift, count);
    const int32_t tileWidth = 1 << widthShift;
    const int32_t tileHeight = 1 << heightShift;
    if (columns == 0) columns = (LargestFrameWidth + tileWidth - 1) / tileWidth + 2;
    if (rows == 0) rows = (LargestFrameHeight + tileHeight - 1) / tileHeight + 2;
    FileOf(files, DataSetFile::TileMap) = MapOfTiles(columns, rows, count);
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A map's text, a NUL, then the tile set's text: the Tiled targets' input.
Bytes MapWithTileSet(const Bytes& map, const Bytes& tileSet) {
    Bytes input = map;
    input.push_back(0);
    input.insert(input.end(), tileSet.begin(), tileSet.end());
    return input;
}

// The default map as Tiled's JSON, naming the exported tiles.tsx.
std::string DefaultMapAsJson(const Bytes& mapBin) {
    const int32_t width = LittleEndianI16(mapBin.data());
    const int32_t height = LittleEndianI16(mapBin.data() + 2);
    std::string data;
    for (int32_t i = 0; i < width * height; ++i) {
        data += (i == 0 ? "" : ",") + std::to_string(LittleEndianI16(mapBin.data() + 4 + 2 * i) + 1);
    }
    return "{\"orientation\":\"orthogonal\",\"infinite\":false,\"width\":" + std::to_string(width) +
           ",\"height\":" + std::to_string(height) +
           ",\"tilewidth\":16,\"tileheight\":16,\"tilesets\":[{\"firstgid\":1,"
           "\"source\":\"tiles.tsx\"}],\"layers\":[{\"type\":\"tilelayer\",\"name\":\"map\","
           "\"width\":" + std::to_string(width) + ",\"height\":" + std::to_string(height) +
           ",\"data\":[" + data + "]}]}";
}

// The export of the default set, from its six files' bytes.
bool ExportDefaults(const Bytes (&files)[LoadStepFileCount], std::vector<ExportedFile>* exported) {
    std::string reason;
    const auto file = [&files](DataSetFile which) -> const Bytes& { return FileOf(files, which); };
    const Bytes& sweepingBmp = file(DataSetFile::SweepingSprite);
    const Bytes& cornerBmp = file(DataSetFile::CornerSprite);
    const Bytes& strip = file(DataSetFile::Animation);
    const Bytes& paletteBin = file(DataSetFile::Palette);
    const Bytes& tileBin = file(DataSetFile::TileSet);
    const Bytes& mapBin = file(DataSetFile::TileMap);
    OwnedExportSource records;
    records.sweepingSprite.reset(DecodeBitmap8(sweepingBmp.data(), sweepingBmp.size(), &reason));
    records.cornerSprite.reset(DecodeBitmap8(cornerBmp.data(), cornerBmp.size(), &reason));
    records.animation.reset(DecodeAnimationStrip(strip.data(), strip.size(), &reason));
    records.palette.reset(DecodePalette(paletteBin.data(), paletteBin.size(), &reason));
    records.tiles.reset(DecodeTileSet(tileBin.data(), tileBin.size(), &reason));
    records.map.reset(DecodeTileMap(mapBin.data(), mapBin.size(), &reason));
    const ExportSource source = records.Source();
    const bool made = source.sweepingSprite && source.cornerSprite && source.animation &&
                      source.palette && source.tiles && source.map &&
                      ExportScene(source, exported, &reason);
    if (!made) std::fprintf(stderr, "fuzz_make_seeds: cannot export the defaults: %s\n", reason.c_str());
    return made;
}

// Small maps of 3 x 2 cells in each encoding, with an embedded tile set.
// "AQAAAAIAAAADAAAABAAAAAUAAAAGAAAA" is gids 1 to 6 as little-endian base64;
// the zlib and gzip forms hold the same cells.
const char* const SmallTmxLayers[] = {
    "<data encoding=\"csv\">\n1,2,3,\n4,5,6\n</data>",
    "<data encoding=\"base64\">AQAAAAIAAAADAAAABAAAAAUAAAAGAAAA</data>",
    "<data encoding=\"base64\" compression=\"zlib\">eJxjZGBgYAJiZiBmAWJWIGYDYgAA+AAW</data>",
    "<data encoding=\"base64\" compression=\"gzip\">H4sIAAAAAAACA2NkYGBgAmJmIGYBYlYgZgNiAL4Hb68YAAAA</data>",
    ("<data><tile gid=\"1\"/><tile/><tile gid=\"2147483651\"/><tile gid=\"4\"/>"
     "<tile gid=\"5\"/><tile gid=\"6\"/></data>"),
};

std::string SmallTmx(const char* layer) {
    return std::string("<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"3\" "
                       "height=\"2\" tilewidth=\"8\" tileheight=\"4\" infinite=\"0\">\n"
                       "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"4\" spacing=\"1\" "
                       "margin=\"2\" tilecount=\"20\"><image source=\"sheet.png\"/></tileset>\n"
                       "<layer name=\"ground\" width=\"3\" height=\"2\">") +
           layer + "</layer>\n<objectgroup name=\"spawns\"/>\n</map>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_ROOT DATA_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path dataDirectory = argv[2];

    std::string reason;
    if (!MakeDefaultData(dataDirectory.string().c_str(), &reason)) {
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", reason.c_str());
        return 1;
    }
    Bytes defaults[LoadStepFileCount];
    for (int i = 0; i < LoadStepFileCount; ++i) {
        if (!ReadWhole(dataDirectory / LoadStepFileNames[i], &defaults[i])) return 1;
    }
    Bytes small[LoadStepFileCount];
    SmallScene(small, 4, 4);

    const std::string large = LoadStepScreenName(false);
    const std::string smaller = LoadStepScreenName(true);
    struct Seed {
        std::string target;
        std::string name;
        Bytes bytes;
    };
    std::vector<Seed> seeds{
        {"bitmap8", std::string("default_") + SweepingSpriteFile, FileOf(defaults, DataSetFile::SweepingSprite)},
        {"bitmap8", std::string("default_") + CornerSpriteFile, FileOf(defaults, DataSetFile::CornerSprite)},
        {"bitmap8", "small.bmp", BuildBmp({3, 2, 4})},
        {"bitmap8", "padded_rows.bmp", BuildBmp({5, 3, 2})},
        {"bitmap8", "top_down_gap.bmp", BuildBmp({6, -2, 3, 40, 5})},
        {"bitmap8", "v5_header.bmp", BuildBmp({4, 2, 2, 124})},
        {"bitmap8", "full_table.bmp", BuildBmp({2, 2, 0})},
        {"bitmap8", "no_rows.bmp", BuildBmp({7, 0, 1})},
        {"bmp_import", std::string("default_") + SweepingSpriteFile, FileOf(defaults, DataSetFile::SweepingSprite)},
        {"bmp_import", "rle8.bmp", BuildBmpOfBytes(6, 3, 8, 1, Bytes(64, 9), {3, 7, 0, 3, 1, 2, 9, 0, 0, 0, 1, 5, 0, 2, 2, 1, 2, 4, 0, 1})},
        {"bmp_import", "rle4.bmp", BuildBmpOfBytes(5, 2, 4, 2, Bytes(64, 3), {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 0, 0, 1})},
        {"bmp_import", "1_bit.bmp", BuildBmpOfBytes(9, 2, 1, 0, {0, 0, 0, 0, 255, 255, 255, 0}, {0xa5, 0x80, 0, 0, 0x5a, 0, 0, 0})},
        {"bmp_import", "24_bit.bmp", BuildBmpOfBytes(2, -2, 24, 0, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 0, 0, 0, 0, 0})},
        {"bmp_import", "32_bit_fields.bmp", BuildBmpOfBytes(2, 1, 32, 3, {}, {1, 2, 3, 0, 4, 5, 6, 128}, {0xff0000, 0xff00, 0xff})},
        {"bmp_import", "32_bit_alpha.bmp", BuildBmpOfBytes(2, 1, 32, 6, {}, {0, 0, 0, 255, 4, 5, 6, 0}, {0xff0000, 0xff00, 0xff, 0xff000000})},
        {"animation_strip", std::string("default_") + AnimationFile, FileOf(defaults, DataSetFile::Animation)},
        {"animation_strip", "rimbo.bin", BuildAnimationStrip()},
        {"palette", std::string("default_") + PaletteFile, FileOf(defaults, DataSetFile::Palette)},
        {"palette", "palette.bin", BuildPalette()},
        {"tile_set", std::string("default_") + TileSetFile, FileOf(defaults, DataSetFile::TileSet)},
        {"tile_set", "tiny.bin", BuildTileSet(1, 1, 3)},
        {"tile_set", "16x8.bin", BuildTileSet(4, 3, 2)},
        {"tile_map", std::string("default_") + TileMapFile, FileOf(defaults, DataSetFile::TileMap)},
        {"tile_map", "3x2.bin", BuildTileMap(3, 2)},
        {"tile_map", "1x1.bin", BuildTileMap(1, 1)},
        {"tile_map", "9x4.bin", BuildTileMap(9, 4)},
        {"load_step", "default_" + large, PackLoadStepInput(defaults, 0)},
        {"load_step", "default_" + smaller, PackLoadStepInput(defaults, LoadStepSmallScreen)},
        {"load_step", "small_" + large, PackLoadStepInput(small, 0)},
        {"load_step", "small_" + smaller, PackLoadStepInput(small, LoadStepSmallScreen)},
        {"load_step", "small_without_map", PackLoadStepInput(small, LoadStepLeaveOut(5))},
    };
    // Every way the scroller copies tile lines, on both screens.
    const uint8_t shifts[][2] = {{0, 7}, {7, 0}, {1, 6}, {6, 1}, {2, 2},
                                 {3, 5}, {5, 3}, {10, 1}, {2, 9}};
    for (const auto& shift : shifts) {
        Bytes scene[LoadStepFileCount];
        SmallScene(scene, shift[0], shift[1]);
        for (const uint8_t options : {uint8_t{0}, LoadStepSmallScreen}) {
            const std::string name = "tiles_" + std::to_string(1 << shift[0]) + "x" +
                                     std::to_string(1 << shift[1]) +
                                     "_" + LoadStepScreenName(options != 0);
            seeds.push_back({"load_step", name, PackLoadStepInput(scene, options)});
        }
    }
    // On demo-gdi's screen, 16 x 4096-pixel tiles on a map 32 tiles wide:
    // 1057 rows keep the scroller's pixel offsets within 32 bits, 1058 do not.
    for (const int32_t rows : {1057, 1058}) {
        Bytes scene[LoadStepFileCount];
        SmallScene(scene, 4, 12, 1, 32, rows);
        seeds.push_back({"load_step", "offset_limit_32x" + std::to_string(rows) + "_" + smaller,
                         PackLoadStepInput(scene, LoadStepSmallScreen)});
    }

    std::vector<ExportedFile> exported;
    if (!ExportDefaults(defaults, &exported)) return 1;
    Bytes tileSet;
    Bytes tmx;
    for (const ExportedFile& file : exported) {
        if (file.name == "tiles.tsx") tileSet = file.bytes;
        if (file.name == "scene.tmx") tmx = file.bytes;
        if (file.name.size() > 4 && file.name.compare(file.name.size() - 4, 4, ".png") == 0) {
            seeds.push_back({"png", "default_" + file.name, file.bytes});
        }
    }
    seeds.push_back({"tmx", "default_scene", MapWithTileSet(tmx, tileSet)});
    seeds.push_back({"tmj", "default_scene", MapWithTileSet(TextBytes(DefaultMapAsJson(FileOf(defaults, DataSetFile::TileMap))), tileSet)});
    for (size_t i = 0; i < sizeof SmallTmxLayers / sizeof SmallTmxLayers[0]; ++i) {
        seeds.push_back({"tmx", "small_" + std::to_string(i), TextBytes(SmallTmx(SmallTmxLayers[i]))});
    }
    seeds.push_back({"tmj", "small_base64_zlib",
                     TextBytes("{\"orientation\":\"orthogonal\",\"width\":3,\"height\":2,"
                               "\"tilewidth\":8,\"tileheight\":4,\"tilesets\":[{\"firstgid\":1,"
                               "\"tilewidth\":8,\"tileheight\":4,\"image\":\"sheet.png\"}],"
                               "\"layers\":[{\"type\":\"tilelayer\",\"name\":\"g\",\"width\":3,"
                               "\"height\":2,\"encoding\":\"base64\",\"compression\":\"zlib\","
                               "\"data\":\"eJxjZGBgYAJiZiBmAWJWIGYDYgAA+AAW\"},"
                               "{\"type\":\"objectgroup\",\"name\":\"o\"}]}")});
    // Groups, a hidden layer, a collection, and what the rules warn about.
    seeds.push_back({"tmx", "small_groups_collection",
                     TextBytes("<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
                               "tilewidth=\"8\" tileheight=\"4\"><tileset firstgid=\"1\" "
                               "name=\"c\" tilewidth=\"8\" tileheight=\"4\"><tile id=\"0\">"
                               "<image source=\"a.png\"/></tile><tile id=\"6\"><image "
                               "source=\"b.png\" trans=\"ff00ff\"/></tile></tileset>"
                               "<layer name=\"h\" visible=\"0\"><data encoding=\"csv\">1,1,1,"
                               "1,1,1</data></layer><group name=\"g\" opacity=\"0.5\"><group "
                               "name=\"i\" offsetx=\"3\"><layer name=\"m\" tintcolor=\"#ff0000\">"
                               "<data encoding=\"csv\">1,7,1,7,1,7</data></layer></group></group>"
                               "</map>")});
    seeds.push_back({"tmj", "small_groups_collection",
                     TextBytes("{\"orientation\":\"orthogonal\",\"width\":3,\"height\":2,"
                               "\"tilewidth\":8,\"tileheight\":4,\"tilesets\":[{\"firstgid\":1,"
                               "\"tilewidth\":8,\"tileheight\":4,\"transparentcolor\":\"#ff00ff\","
                               "\"tiles\":[{\"id\":6,\"image\":\"b.png\"},{\"id\":0,\"image\":"
                               "\"a.png\"}]}],\"layers\":[{\"type\":\"tilelayer\",\"name\":\"h\","
                               "\"visible\":false,\"data\":[1,1,1,1,1,1]},{\"type\":\"group\","
                               "\"name\":\"g\",\"opacity\":0.5,\"layers\":[{\"type\":\"tilelayer\","
                               "\"name\":\"m\",\"offsety\":2,\"data\":[1,7,1,7,1,7]}]}]}")});

    for (const Seed& seed : seeds) {
        if (!WriteSeed(root / seed.target, seed.name, seed.bytes)) return 1;
    }
    return 0;
}
