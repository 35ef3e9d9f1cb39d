// Hostile Tiled files, made here, small on disk and huge in what they claim:
// each is refused in one line, without deep recursion and without an
// allocation that follows the claim rather than what the file holds; and the
// map export writes for the largest maps is one the readers take.
//
// The guard below is this executable's operator new: while armed it refuses
// any one block above GuardBytes, so a reader that sizes a buffer by the
// map's claimed cells fails here instead of touching gigabytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/tools/tiled_test_data.h"
#include "tools/exchange/tiled_map.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_reader.h"
#include "tools/exchange/tmx_reader.h"
#include "tools/exchange/tmx_writer.h"

namespace {

constexpr size_t GuardBytes = size_t{64} << 20;
size_t guardBytes = 0;  // 0: unarmed

void* Allocate(size_t size) {
    if (guardBytes != 0 && size > guardBytes) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }

namespace {

struct Armed {
    explicit Armed(size_t bytes = GuardBytes) { guardBytes = bytes; }
    ~Armed() { guardBytes = 0; }
};

constexpr int Side = 32767;  // the largest side the readers take
constexpr int Deep = 120000;

std::string Nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

std::string TmjMap(const std::string& width, const std::string& tileSet, const std::string& layer) {
    return "{\"orientation\":\"orthogonal\", \"width\":" + width +
           ", \"height\":2, \"tilewidth\":8, \"tileheight\":8, \"tilesets\":[" + tileSet +
           "], \"layers\":[" + layer + "]}";
}

const std::string Sheet =
    "\"tilewidth\":8, \"tileheight\":8, \"tilecount\":4, \"image\":\"sheet.png\"";
const std::string EmbeddedSet = "{\"firstgid\":1, " + Sheet + "}";
std::string Layer(const std::string& width, const std::string& data) {
    return "{\"type\":\"tilelayer\", \"name\":\"ground\", \"width\":" + width +
           ", \"height\":2, \"data\":" + data + "}";
}

TiledMap Read(TiledDocumentReader reader, const std::string& text, const std::string& tileSet,
              std::string* reason) {
    TiledMap map;
    const ReadTileSetFile files = [&tileSet](const std::string&, std::string* out, std::string*) {
        *out = tileSet;
        return true;
    };
    EXPECT_FALSE(ReadTiledMap(reader, text, "m", files, &map, reason));
    return map;
}

void ExpectOneLineNaming(const std::string& reason, const std::string& file,
                         const std::string& words) {
    EXPECT_EQ(reason.rfind(file + ": ", 0), 0u) << reason.substr(0, 200);
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason.substr(0, 200);
    EXPECT_NE(reason.find(words), std::string::npos) << reason.substr(0, 200);
    EXPECT_LT(reason.size(), 200u);
}

TEST(TiledBombsTest, DeeplyNestedJsonAnywhereIsRefusedInOneLine) {
    const std::string deep = Nested(Deep, "1");
    struct Case {
        const char* name;
        std::string map;
        std::string tileSet;  // the .tsj the map names, if any
        std::string file;     // the file the refusal names
    } cases[] = {
        {"map width", TmjMap(deep, EmbeddedSet, Layer("3", "[1,1,1,1,1,1]")), "", "m"},
        {"firstgid", TmjMap("3", "{\"firstgid\":" + deep + ", " + Sheet + "}",
                            Layer("3", "[1,1,1,1,1,1]")), "", "m"},
        {"tilecount", TmjMap("3", "{\"firstgid\":1, \"tilewidth\":8, \"tileheight\":8, "
                                  "\"tilecount\":" + deep + ", \"image\":\"s.png\"}",
                             Layer("3", "[1,1,1,1,1,1]")), "", "m"},
        {"layer width", TmjMap("3", EmbeddedSet, Layer(deep, "[1,1,1,1,1,1]")), "", "m"},
        {"a cell", TmjMap("3", EmbeddedSet, Layer("3", "[1,1," + deep + ",1,1,1]")), "", "m"},
        {"a property nobody reads", TmjMap("3", EmbeddedSet, Layer("3", "[1,1,1,1,1,1]")) .insert(1, "\"properties\":" + deep + ","), "", "m"},
        {"tilecount of a .tsj named by a TMX",
         "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"8\" "
         "tileheight=\"8\"><tileset firstgid=\"1\" source=\"t.tsj\"/><layer name=\"g\" "
         "width=\"3\" height=\"2\"><data encoding=\"csv\">1,1,1,1,1,1</data></layer></map>",
         "{" + Sheet.substr(0, Sheet.find("\"tilecount\"")) + "\"tilecount\":" + deep +
             ", \"image\":\"s.png\"}",
         "t.tsj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        const bool xml = c.map[0] == '<';
        Read(xml ? ReadTmxDocument : ReadTmjDocument, c.map, c.tileSet, &reason);
        ExpectOneLineNaming(reason, c.file, "nest more than 64 deep");
    }
}

TEST(TiledBombsTest, ShallowArraysWhereNumbersBelongAreShownCut) {
    // 64 levels are read; the value is shown as JSON, cut to 24 characters.
    std::string reason;
    Read(ReadTmjDocument, TmjMap(Nested(63, "1"), EmbeddedSet, Layer("3", "[1,1,1,1,1,1]")), "",
         &reason);
    EXPECT_EQ(reason, "m: \"width\" is \"" + std::string(24, '[') + "\"; it must be 1 to 32767");
    Read(ReadTmjDocument, TmjMap("3", EmbeddedSet, Layer("3", "[1,1,[2,{\"a\":3}],1,1,1]")), "",
         &reason);
    EXPECT_EQ(reason, "m: layer \"ground\": cell 3 is [2,{\"a\":3}], not a tile id");
}

// A map of 1024 x 1025 cells, more than 2^20: nlohmann's tree of them holds
// their numbers in one block of 32 MB; as gids they take 4 MB. The map's
// sizes follow its layers, as Tiled orders the members.
constexpr size_t ManyCells = 1024 * 1025;

std::string TmjOfManyCells(const std::string& sizes) {
    std::string data;
    data.reserve(ManyCells * 2);
    for (size_t i = 0; i < ManyCells; ++i) data += (i == 0 ? "" : ",") + std::to_string(i % 9 + 1);
    return "{\"layers\":[{\"type\":\"tilelayer\", \"name\":\"ground\", \"data\":[" + data +
           "]}], \"orientation\":\"orthogonal\", \"tileheight\":8, \"tilesets\":[" + EmbeddedSet +
           "], \"tilewidth\":8, " + sizes + "}";
}

// A map is read with its cells as gids and no more (a guard of 16 MB); one
// whose sizes refuse it, or whose layer holds another count of cells, keeps
// none of them (a guard of 1 MB), wherever the sizes stand in the file.
TEST(TiledBombsTest, JsonCellsAreKeptOnlyWhereTheyCanBeTheMap) {
    constexpr size_t AsGids = size_t{16} << 20;
    constexpr size_t None = size_t{1} << 20;
    struct Case {
        const char* name;
        std::string sizes;
        size_t guard;
        std::string reason;  // empty: read
    } cases[] = {
        {"the map's size, its last width counting", "\"height\":1025, \"width\":40000, \"width\":1024",
         AsGids, ""},
        {"a width beyond the limit", "\"height\":1025, \"width\":40000", None,
         "m: \"width\" is \"40000\"; it must be 1 to 32767"},
        {"another count of cells", "\"height\":2, \"width\":3", None,
         "m: layer \"ground\": the layer holds " + std::to_string(ManyCells) + " cells; the map has 6"},
    };
    const ReadTileSetFile noFiles = [](const std::string&, std::string*, std::string*) { return false; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = TmjOfManyCells(c.sizes);
        TiledMap map;
        std::string reason;
        bool read;
        {
            Armed armed(c.guard);
            read = ReadTiledMap(ReadTmjDocument, text, "m", noFiles, &map, &reason);
        }
        EXPECT_EQ(read, c.reason.empty()) << reason;
        EXPECT_EQ(reason, c.reason);
        if (!read) continue;
        ASSERT_EQ(map.cells.size(), ManyCells);
        bool same = true;
        for (size_t i = 0; i < ManyCells && same; ++i) same = map.cells[i] == i % 9 + 1;
        EXPECT_TRUE(same);
    }
}

// A layer of the largest map whose data holds one cell: the claim is 4 GB of
// cells, the truth 4 bytes.
std::string LargestTmx(const std::string& data) {
    const std::string side = std::to_string(Side);
    return "<map orientation=\"orthogonal\" width=\"" + side + "\" height=\"" + side +
           "\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" tilewidth=\"8\" "
           "tileheight=\"8\" tilecount=\"4\"><image source=\"s.png\"/></tileset><layer "
           "name=\"g\" width=\"" + side + "\" height=\"" + side + "\">" + data +
           "</layer></map>";
}

TEST(TiledBombsTest, CompressedLayersAllocateWhatTheyHoldNotWhatTheMapClaims) {
    const Bytes oneCell = LittleEndian({1});
    const std::string cells = std::to_string(int64_t{Side} * Side);
    Bytes cut = Deflated(Bytes(4096, 1), 15);
    cut.resize(cut.size() - 6);
    struct Case {
        const char* name;
        std::string data;
        std::string words;
    } cases[] = {
        {"zlib", "<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflated(oneCell, 15)) +
                     "</data>", "the layer holds 1 cells; the map has " + cells},
        {"gzip", "<data encoding=\"base64\" compression=\"gzip\">" + Base64(Deflated(oneCell, 31)) +
                     "</data>", "the layer holds 1 cells; the map has " + cells},
        {"zlib cut short",
         "<data encoding=\"base64\" compression=\"zlib\">" +
             Base64(cut) +
             "</data>",
         "zlib data is damaged"},
        {"plain base64", "<data encoding=\"base64\">" + Base64(oneCell) + "</data>",
         "the layer holds 1 cells; the map has " + cells},
        {"csv", "<data encoding=\"csv\">1</data>", "the layer holds 1 cells; the map has " + cells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason;
        {
            Armed armed;
            Read(ReadTmxDocument, LargestTmx(c.data), "", &reason);
        }
        ExpectOneLineNaming(reason, "m", c.words);
    }
}

TEST(TiledBombsTest, MillionsOfTagsAreRefusedBeforeTheTreeIsBuilt) {
    std::string tags;
    for (int i = 0; i <= (1 << 22); ++i) tags += "<a/>";
    std::string reason;
    Read(ReadTmxDocument, "<map>" + tags + "</map>", "", &reason);
    ExpectOneLineNaming(reason, "m", "more than 4194304 tags");
    TiledTileSet tileSet;
    EXPECT_FALSE(ReadTsx("<tileset>" + tags + "</tileset>", "t.tsx", &tileSet, &reason));
    ExpectOneLineNaming(reason, "t.tsx", "more than 4194304 tags");
}

// The map as FormatTmx writes it, read back by the TMX reader.
std::vector<uint32_t> WrittenAndRead(int32_t width, int32_t height, size_t largestFile,
                                     std::string* text) {
    TmxLayout layout;
    layout.width = width;
    layout.height = height;
    layout.tileWidth = 8;
    layout.tileHeight = 8;
    layout.tileSetSource = "t.tsx";
    layout.layerName = "map";
    layout.largestFile = largestFile;
    layout.rowGids = [width](int32_t row, uint32_t* gids) {
        for (int32_t c = 0; c < width; ++c) gids[c] = static_cast<uint32_t>(row * 7 + c * 3) % 4000 + 1;
    };
    std::string reason;
    EXPECT_TRUE(FormatTmx(layout, text, &reason)) << reason;
    const ReadTileSetFile tsx = [](const std::string&, std::string* out, std::string*) {
        *out = "<tileset tilewidth=\"8\" tileheight=\"8\"><image source=\"t.png\"/></tileset>";
        return true;
    };
    TiledMap map;
    EXPECT_TRUE(ReadTiledMap(ReadTmxDocument, *text, "m.tmx", tsx, &map, &reason)) << reason;
    EXPECT_EQ(map.width, width);
    EXPECT_EQ(map.height, height);
    return map.cells;
}

TEST(TiledBombsTest, TheMapIsWrittenAsCsvUpToTheLimitAndCompressedBeyond) {
    std::string csv, packed;
    // 300 x 200 cells of up to four digits: about 290 KB as CSV.
    const std::vector<uint32_t> fromCsv = WrittenAndRead(300, 200, size_t{1} << 20, &csv);
    const std::vector<uint32_t> fromZlib = WrittenAndRead(300, 200, size_t{100} << 10, &packed);
    EXPECT_NE(csv.find("<data encoding=\"csv\">"), std::string::npos);
    EXPECT_NE(packed.find("<data encoding=\"base64\" compression=\"zlib\">"), std::string::npos);
    EXPECT_LE(packed.size(), size_t{100} << 10);
    ASSERT_EQ(fromCsv.size(), 300u * 200u);
    EXPECT_EQ(fromZlib, fromCsv);
    EXPECT_EQ(fromCsv[0], 1u);
    EXPECT_EQ(fromCsv[300 * 5 + 2], static_cast<uint32_t>(5 * 7 + 2 * 3) % 4000 + 1);
    // Exactly at the limit the CSV is kept; a byte less and it is compressed.
    std::string again;
    WrittenAndRead(300, 200, csv.size(), &again);
    EXPECT_EQ(again, csv);
    WrittenAndRead(300, 200, csv.size() - 1, &again);
    EXPECT_EQ(again, packed);
}

}  // namespace
