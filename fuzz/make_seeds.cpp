// Writes the fuzzers' seed corpora: a few small valid files per reader, each
// directory named after its fuzz target without the "fuzz_" prefix.
//   fuzz_make_seeds CORPUS_ROOT

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/assets/asset_file_builders.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_ROOT\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    struct Seed {
        const char* target;
        const char* name;
        Bytes bytes;
    };
    const std::vector<Seed> seeds{
        {"bitmap8", "small.bmp", BuildBmp({3, 2, 4})},
        {"bitmap8", "padded_rows.bmp", BuildBmp({5, 3, 2})},
        {"bitmap8", "top_down_gap.bmp", BuildBmp({6, -2, 3, 40, 5})},
        {"bitmap8", "v5_header.bmp", BuildBmp({4, 2, 2, 124})},
        {"bitmap8", "full_table.bmp", BuildBmp({2, 2, 0})},
        {"bitmap8", "no_rows.bmp", BuildBmp({7, 0, 1})},
        {"tile_set", "tiny.bin", BuildTileSet(1, 1, 3)},
        {"tile_set", "16x8.bin", BuildTileSet(4, 3, 2)},
        {"tile_map", "3x2.bin", BuildTileMap(3, 2)},
        {"tile_map", "1x1.bin", BuildTileMap(1, 1)},
        {"tile_map", "9x4.bin", BuildTileMap(9, 4)},
        {"palette", "palette.bin", BuildPalette()},
        {"animation_strip", "rimbo.bin", BuildAnimationStrip()},
    };
    for (const Seed& seed : seeds) {
        if (!WriteSeed(root / seed.target, seed.name, seed.bytes)) {
            return 1;
        }
    }
    return 0;
}
