// The readers of Tiled maps: every layer encoding Tiled writes, in both the
// XML and the JSON form, gives the cells it holds; tile sets embedded or
// external give their geometry and a sheet path beside the file that names
// it; and each malformed map is refused with a reason naming the file.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/exchange/tiled_map.h"
#include "tools/exchange/tiled_map_rules.h"
#include "tools/exchange/tmj_reader.h"
#include "tools/exchange/tmx_reader.h"
#include "tests/tools/tiled_test_data.h"

namespace {

// Gids with flip bits and a large id among them, for a 3 x 2 map.
const std::vector<uint32_t> Cells = {1, 2, 0x80000003u, 4, 0x2000000Fu | 0x40000000u, 70000};

// Breaks the line after each third cell to match the map's width of 3, so Cells becomes
// 1,2,2147483651, on one line and 4,1610612751,70000 on the next. The comma stands before the line
// break and the last cell has none, as in a file Tiled writes.
std::string Csv(const std::vector<uint32_t>& cells) {
    std::string text = "\n";
    for (size_t i = 0; i < cells.size(); ++i) {
        text += std::to_string(cells[i]) + (i + 1 < cells.size() ? "," : "") + (i % 3 == 2 ? "\n" : "");
    }
    return text;
}

// Wraps a data element in a whole 3 x 2 map with one layer called ground. The default tile set
// uses a different number for width, height, spacing and margin, so a reader that mixes up two of
// them is caught. Cases edit the result with Replace, so the order of the attributes matters: the
// map's own width must stay ahead of the layer's.
std::string Tmx(const std::string& data, const std::string& tileSet =
                    "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"4\" "
                    "spacing=\"1\" margin=\"2\" tilecount=\"20\"><image source=\"sheet.png\" "
                    "width=\"40\" height=\"30\"/></tileset>") {
    return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"3\" height=\"2\" "
           "tilewidth=\"8\" tileheight=\"4\" infinite=\"0\">\n" +
           tileSet + "\n<layer id=\"1\" name=\"ground\" width=\"3\" height=\"2\">\n" + data +
           "\n</layer>\n</map>\n";
}

// The JSON twin of Tmx, with the same sizes and names, so both forms can be held to the same
// expectations. layerData is a run of members rather than one value, because encoding and
// compression stand beside data in JSON.
std::string Tmj(const std::string& layerData, const std::string& tileSet =
                    "{\"firstgid\":1, \"tilewidth\":8, \"tileheight\":4, \"spacing\":1, "
                    "\"margin\":2, \"tilecount\":20, \"image\":\"sheet.png\"}") {
    return "{\"orientation\":\"orthogonal\", \"width\":3, \"height\":2, \"tilewidth\":8, "
           "\"tileheight\":4, \"infinite\":false, \"tilesets\":[" + tileSet +
           "], \"layers\":[{\"type\":\"tilelayer\", \"name\":\"ground\", \"width\":3, "
           "\"height\":2, " + layerData + "}]}";
}

// Changes the first occurrence alone, so a case can reach the map's width and leave the layer's as
// it is. A pattern that is not found fails the test; otherwise a case that no longer fits Tmx or
// Tmj would run on an unedited map.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A tile set loader that refuses whatever path it is given. Maps with embedded tile sets are read
// with it, so a reader that asked for a file without need would fail, and where a file is named
// the reason shows the path asked for.
bool NoFiles(const std::string& path, std::string*, std::string* reason) {
    *reason = path + ": no such file";
    return false;
}

TEST(TiledReadersTest, EveryEncodingInEitherFormGivesTheCells) {
    const Bytes raw = LittleEndian(Cells);
    // Tiled's old form, where a tile without gid is an empty cell.
    std::string xmlTiles = "<tile/>";
    // Starts at the second cell, because the first is the tile without gid above. That one reads
    // as 0, so this case needs an expected list of its own.
    for (size_t i = 1; i < Cells.size(); ++i) xmlTiles += "<tile gid=\"" + std::to_string(Cells[i]) + "\"/>";
    const std::vector<uint32_t> xmlCells = {0, 2, 0x80000003u, 4, 0x2000000Fu | 0x40000000u, 70000};

    struct Case {
        const char* name;
        bool json;
        std::string text;
        std::vector<uint32_t> cells;
    };
    // One of the base64 cases has line breaks and spaces around its text, which must be skipped.
    // The JSON array gives the gids in decimal: 2147483651 is 0x80000003, which does not fit a
    // signed 32-bit integer, and 1610612751 is 0x6000000F.
    const Case cases[] = {
        {"tmx csv", false, Tmx("<data encoding=\"csv\">" + Csv(Cells) + "</data>"), Cells},
        {"tmx base64", false, Tmx("<data encoding=\"base64\">\n   " + Base64(raw) + "\n  </data>"), Cells},
        {"tmx base64 zlib", false,
         Tmx("<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflated(raw, 15)) + "</data>"), Cells},
        {"tmx base64 gzip", false,
         Tmx("<data encoding=\"base64\" compression=\"gzip\">" + Base64(Deflated(raw, 31)) + "</data>"), Cells},
        {"tmx xml tiles", false, Tmx("<data>" + xmlTiles + "</data>"), xmlCells},
        {"tmj array", true, Tmj("\"data\":[1, 2, 2147483651, 4, 1610612751, 70000]"), Cells},
        {"tmj base64", true, Tmj("\"encoding\":\"base64\", \"data\":\"" + Base64(raw) + "\""), Cells},
        {"tmj base64 zlib", true,
         Tmj("\"encoding\":\"base64\", \"compression\":\"zlib\", \"data\":\"" + Base64(Deflated(raw, 15)) + "\""), Cells},
        {"tmj base64 gzip", true,
         Tmj("\"encoding\":\"base64\", \"compression\":\"gzip\", \"data\":\"" + Base64(Deflated(raw, 31)) + "\""), Cells},
    };
    for (const Case& c : cases) {
        TiledMap map;
        std::string reason;
        const bool read = c.json ? ReadTiledMap(ReadTmjDocument, c.text, "maps/scene.tmj", NoFiles, &map, &reason)
                                 : ReadTiledMap(ReadTmxDocument, c.text, "maps/scene.tmx", NoFiles, &map, &reason);
        ASSERT_TRUE(read) << c.name << ": " << reason;
        // The gids are expected whole, flip bits included: the third cell stays 0x80000003 and is
        // not reduced to 3.
        EXPECT_EQ(map.cells, c.cells) << c.name;
        EXPECT_EQ(map.width, 3) << c.name;
        EXPECT_EQ(map.height, 2) << c.name;
        EXPECT_EQ(map.layerName, "ground") << c.name;
        ASSERT_EQ(map.tileSets.size(), 1u) << c.name;
        const TiledTileSet& set = map.tileSets[0];
        EXPECT_EQ(set.tileWidth, 8) << c.name;
        EXPECT_EQ(set.tileHeight, 4) << c.name;
        EXPECT_EQ(set.spacing, 1) << c.name;
        EXPECT_EQ(set.margin, 2) << c.name;
        EXPECT_EQ(set.tileCount, 20) << c.name;
        // The tile set says sheet.png and the map lies in maps, so the map's directory is put
        // before the name.
        EXPECT_EQ(set.image, "maps/sheet.png") << c.name;
    }
}

TEST(TiledReadersTest, ExternalTileSetsAreReadBesideTheFileThatNamesThem) {
    // Keyed by the path the reader should ask for: the map's directory followed by the source
    // attribute. Both files lie one directory below the map, which tells a picture path resolved
    // from the tile set file from one resolved from the map.
    const std::map<std::string, std::string> files = {
        {"maps/art/tiles.tsx",
         "<tileset name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image source=\"../png/sheet.png\"/></tileset>"},
        {"maps/art/tiles.tsj", "{\"tilewidth\":16, \"tileheight\":16, \"image\":\"sheet.png\"}"},
    };
    std::vector<std::string> asked;
    // Notes each request before looking it up, so asked shows the number and order of reads,
    // failed ones included.
    const ReadTileSetFile read = [&](const std::string& path, std::string* text, std::string* reason) {
        asked.push_back(path);
        const auto found = files.find(path);
        if (found == files.end()) return NoFiles(path, text, reason);
        *text = found->second;
        return true;
    };
    const std::string csv = "<data encoding=\"csv\">" + Csv(Cells) + "</data>";
    TiledMap map;
    std::string reason;
    ASSERT_TRUE(ReadTiledMap(ReadTmxDocument, Tmx(csv, "<tileset firstgid=\"5\" source=\"art/tiles.tsx\"/>"),
                        "maps/scene.tmx", read, &map, &reason)) << reason;
    ASSERT_EQ(map.tileSets.size(), 1u);
    EXPECT_EQ(map.tileSets[0].firstGid, 5u);
    // The directory and the source are joined as text; the .. stays and is not folded into
    // maps/png/sheet.png.
    EXPECT_EQ(map.tileSets[0].image, "maps/art/../png/sheet.png");
    EXPECT_EQ(map.tileSets[0].where, "maps/art/tiles.tsx");
    EXPECT_EQ(map.tileSets[0].tileCount, -1);  // as many as the sheet holds

    // Reads into the same map again. The first tile set must now be the JSON one, so a read
    // replaces the tile sets of an earlier read and does not append to them.
    ASSERT_TRUE(ReadTiledMap(ReadTmjDocument, Tmj("\"data\":[1,1,1,1,1,1]", "{\"firstgid\":1, \"source\":\"art/tiles.tsj\"}"),
                        "maps/scene.json", read, &map, &reason)) << reason;
    EXPECT_EQ(map.tileSets.at(0).image, "maps/art/sheet.png");
    // Compared before the read below, which asks for a third path.
    EXPECT_EQ(asked, (std::vector<std::string>{"maps/art/tiles.tsx", "maps/art/tiles.tsj"}));

    // The loader's refusal ends the read, and its reason is handed on as it is, without the map's
    // name in front.
    EXPECT_FALSE(ReadTiledMap(ReadTmxDocument, Tmx(csv, "<tileset firstgid=\"1\" source=\"gone.tsx\"/>"), "maps/scene.tmx",
                         read, &map, &reason));
    EXPECT_EQ(reason, "maps/gone.tsx: no such file");
}

TEST(TiledReadersTest, LaterLayersAreListedForTheWarning) {
    const std::string text = Tmx("<data encoding=\"csv\">" + Csv(Cells) + "</data>");
    // Brings its own closing map tag, because the text is cut before the original one. The data of
    // top is no CSV, yet the read must succeed, so a later layer's cells are not decoded.
    const std::string more = "<objectgroup name=\"spawns\"/><imagelayer name=\"sky\"/>"
                             "<layer name=\"top\" width=\"3\" height=\"2\"><data encoding=\"csv\">x</data></layer>"
                             "<group name=\"g\"/></map>";
    TiledMap map;
    std::string reason;
    ASSERT_TRUE(ReadTiledMap(ReadTmxDocument, text.substr(0, text.rfind("</map>")) + more, "m.tmx", NoFiles, &map, &reason))
        << reason;
    EXPECT_EQ(map.ignoredLayers,
              (std::vector<std::string>{"\"spawns\" (object layer)", "\"sky\" (image layer)",
                                        "\"top\" (tile layer)", "\"g\" (group layer)"}));
}

// One map in both forms: a hidden tile layer first, then the map's layer two
// groups deep; the opacity, offset and tint of the layer and of its groups,
// and a collection tile set with a transparent colour.
TEST(TiledReadersTest, GroupsHiddenLayersCollectionsAndDroppedPropertiesReadAlikeInBothForms) {
    // Used for the map's layer and also for old, which sits in a hidden group. A reader that
    // looked at a layer's own visibility alone would take old and still get the right cells, so it
    // is the check on the layer name that catches it.
    const std::string csv = "<data encoding=\"csv\">" + Csv(Cells) + "</data>";
    // The draft layer holds x, so decoding a hidden layer that is passed over would fail the read.
    // In props, tile 7 comes before tile 3 and tile 1 has no picture, which tests the order and
    // the count of the images. The opacity of 1 on ground must give no warning. The transparent
    // colour has no # here but has one in the JSON, and both must be reported alike.
    const std::string tmx =
        "<map orientation=\"orthogonal\" width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"4\">"
        "<tileset firstgid=\"1\" name=\"sheet\" tilewidth=\"8\" tileheight=\"4\">"
        "<image source=\"s.png\" trans=\"ff00ff\"/></tileset>"
        "<tileset firstgid=\"90\" name=\"props\" tilewidth=\"8\" tileheight=\"4\">"
        "<tile id=\"7\"><image source=\"art/b.png\"/></tile><tile id=\"1\"><properties/></tile>"
        "<tile id=\"3\"><image source=\"a.png\"/></tile></tileset>"
        "<layer name=\"draft\" visible=\"0\" width=\"3\" height=\"2\"><data encoding=\"csv\">x</data></layer>"
        "<group name=\"hidden\" visible=\"0\"><layer name=\"old\" width=\"3\" height=\"2\">" + csv + "</layer></group>"
        "<group name=\"terrain\" opacity=\"0.5\"><group name=\"inner\" offsetx=\"4\">"
        "<layer name=\"ground\" offsety=\"-2\" tintcolor=\"#ff8040\" opacity=\"1\" width=\"3\" height=\"2\">" + csv +
        "</layer><objectgroup name=\"spawns\" visible=\"0\"/></group><group name=\"empty\"/></group>"
        "<imagelayer name=\"sky\"/></map>";
    const std::string data = "\"data\":[1, 2, 2147483651, 4, 1610612751, 70000]";
    const std::string layer = "\"type\":\"tilelayer\", \"width\":3, \"height\":2, ";
    // Has the same layers in the same order as the XML. An explicit visible true, as on terrain,
    // and a missing one, as on inner, must mean the same.
    const std::string tmj =
        "{\"orientation\":\"orthogonal\", \"width\":3, \"height\":2, \"tilewidth\":8, \"tileheight\":4, "
        "\"tilesets\":[{\"firstgid\":1, \"name\":\"sheet\", \"tilewidth\":8, \"tileheight\":4, \"image\":\"s.png\", "
        "\"transparentcolor\":\"#ff00ff\"}, {\"firstgid\":90, \"name\":\"props\", \"tilewidth\":8, \"tileheight\":4, "
        "\"tiles\":[{\"id\":7, \"image\":\"art/b.png\"}, {\"id\":1, \"properties\":[]}, {\"id\":3, \"image\":\"a.png\"}]}], "
        "\"layers\":[{" + layer + "\"name\":\"draft\", \"visible\":false, \"data\":\"x\"}, "
        "{\"type\":\"group\", \"name\":\"hidden\", \"visible\":false, \"layers\":[{" + layer + "\"name\":\"old\", " + data + "}]}, "
        "{\"type\":\"group\", \"name\":\"terrain\", \"opacity\":0.5, \"visible\":true, \"layers\":["
        "{\"type\":\"group\", \"name\":\"inner\", \"offsetx\":4, \"layers\":["
        "{" + layer + "\"name\":\"ground\", \"offsety\":-2, \"tintcolor\":\"#ff8040\", \"opacity\":1, " + data + "}, "
        "{\"type\":\"objectgroup\", \"name\":\"spawns\", \"visible\":false}]}, "
        "{\"type\":\"group\", \"name\":\"empty\", \"layers\":[]}]}, {\"type\":\"imagelayer\", \"name\":\"sky\"}]}";
    for (const bool json : {false, true}) {
        const char* form = json ? "JSON" : "XML";
        TiledMap map;
        std::string reason;
        ASSERT_TRUE(json ? ReadTiledMap(ReadTmjDocument, tmj, "d/m", NoFiles, &map, &reason)
                         : ReadTiledMap(ReadTmxDocument, tmx, "d/m", NoFiles, &map, &reason))
            << form << ": " << reason;
        EXPECT_EQ(map.layerName, "ground") << form;
        EXPECT_FALSE(map.layerHidden) << form;
        EXPECT_EQ(map.cells, Cells) << form;
        // A layer is named with its innermost group and counts as hidden when a group around it
        // is: old has no visible attribute of its own. A group that holds layers is not listed
        // itself; empty holds none, so it is.
        EXPECT_EQ(map.ignoredLayers,
                  (std::vector<std::string>{"\"draft\" (tile layer, hidden)",
                                            "\"old\" (tile layer in group \"hidden\", hidden)",
                                            "\"spawns\" (object layer in group \"inner\", hidden)",
                                            "\"empty\" (group layer in group \"terrain\")",
                                            "\"sky\" (image layer)"}))
            << form;
        // Tile sets come first, then the groups around the map's layer from the outside in, then
        // the layer. An axis without an offset is written as 0, so offsetx 4 gives (4, 0).
        EXPECT_EQ(map.dropped,
                  (std::vector<std::string>{
                      "d/m: tile set \"sheet\" has transparent colour #ff00ff; the demo's tiles are opaque, so "
                      "those pixels keep that colour",
                      "d/m: group \"terrain\" has opacity 0.5; the demo draws the map opaque",
                      "d/m: group \"inner\" is offset by (4, 0) pixels; the demo draws the map in place",
                      "d/m: layer \"ground\" is offset by (0, -2) pixels; the demo draws the map in place",
                      "d/m: layer \"ground\" is tinted #ff8040; the demo draws the tiles' own colours"}))
            << form;
        ASSERT_EQ(map.tileSets.size(), 2u) << form;
        const TiledTileSet& props = map.tileSets[1];
        EXPECT_EQ(props.image, "") << form;
        // Tiles 7 and 3 have pictures and tile 1 has none, so two are counted.
        EXPECT_EQ(props.tileCount, 2) << form;
        ASSERT_EQ(props.images.size(), 2u) << form;
        // Sorted by id, although the file gives 7 before 3.
        EXPECT_EQ(props.images[0].id, 3) << form;
        EXPECT_EQ(props.images[0].image, "d/a.png") << form;
        EXPECT_EQ(props.images[1].id, 7) << form;
        EXPECT_EQ(props.images[1].image, "d/art/b.png") << form;
    }

    // With no tile layer visible, the first is the map.
    TiledMap map;
    std::string reason;
    // Hiding terrain leaves no visible tile layer, so the choice falls on draft. Its x has to
    // become real cells, because this time the layer is decoded.
    const std::string noneVisible =
        Replace(Replace(tmx, "<group name=\"terrain\" opacity=\"0.5\">", "<group name=\"terrain\" visible=\"0\">"),
                "<data encoding=\"csv\">x</data>", csv);
    ASSERT_TRUE(ReadTiledMap(ReadTmxDocument, noneVisible, "d/m", NoFiles, &map, &reason)) << reason;
    EXPECT_EQ(map.layerName, "draft");
    EXPECT_TRUE(map.layerHidden);
    // Entry 0 is old. ground is hidden through terrain, two levels up, yet the group named is
    // inner, the nearest one.
    EXPECT_EQ(map.ignoredLayers.at(1), "\"ground\" (tile layer in group \"inner\", hidden)");
}

TEST(TiledReadersTest, MalformedMapsAreRefusedNamingTheFileAndThePlace) {
    const Bytes raw = LittleEndian(Cells);
    // These 400000 equal-celled bytes deflate to very little, so the refusal has to rest on what
    // comes out of the stream and not on its packed length.
    const Bytes tooMany = LittleEndian(std::vector<uint32_t>(100000, 1));
    Bytes damaged = Deflated(raw, 15);
    // Byte 4 lies past the two-byte zlib header, so the header is accepted and inflating fails.
    // The expected reason quotes zlib's message for exactly this damage; other values in Cells
    // could lead to another message.
    damaged[4] ^= 0xFF;
    const std::string csv = "<data encoding=\"csv\">" + Csv(Cells) + "</data>";
    struct Case {
        const char* name;
        bool json;
        std::string text;
        std::string reason;
    };
    // Positions in the reasons count from 1: the * in AAAA*AAA is character 5, and 4294967296, one
    // more than 32 bits hold, is value 6. Raw data less 2 bytes leaves 22, no multiple of 4, while
    // a stream of 8 bytes gives 2 whole cells and fails on the count instead. The layer size case
    // matches up to the closing bracket, because in the map's own tag more attributes follow the
    // height.
    const Case cases[] = {
        {"not XML", false, "<map", "m: not XML that can be read (line 1: Error parsing start element tag)"},
        {"no map", false, "<tileset/>", "m: no <map> element"},
        {"infinite", false, Replace(Tmx(csv), "infinite=\"0\"", "infinite=\"1\""),
         "m: the map is infinite; the demo needs a fixed size (untick Infinite in Tiled's Map Properties)"},
        {"hexagonal", false, Replace(Tmx(csv), "orthogonal", "hexagonal"),
         "m: the map is hexagonal; only orthogonal maps are read"},
        {"negative width", false, Replace(Tmx(csv), "width=\"3\"", "width=\"-3\""),
         "m: <map> width is \"-3\"; it must be 1 to 32767"},
        {"width not a number", false, Replace(Tmx(csv), "width=\"3\"", "width=\"3px\""),
         "m: <map> width is \"3px\"; it must be 1 to 32767"},
        {"no tile layer", false, Replace(Replace(Tmx(csv), "<layer id=\"1\"", "<objectgroup id=\"1\""), "</layer>",
                 "</objectgroup>"),
         "m: the map has no tile layer"},
        {"tile set without images", false,
         Tmx(csv, "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"4\"><tile id=\"0\"/></tileset>"),
         "m: the tile set has no image, neither a sheet nor tiles of their own"},
        {"collection tile id twice", false,
         Tmx(csv, "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"4\"><tile id=\"2\"><image source=\"a.png\"/></tile>"
                  "<tile id=\"2\"><image source=\"b.png\"/></tile></tileset>"),
         "m: tile id 2 has two images"},
        {"groups nested too deep", false,
         Replace(Tmx(csv), "<layer id=\"1\"", [] {
             // Wraps from the inside out, 70 levels against a limit of 64.
             std::string groups;
             for (int i = 0; i < 70; ++i) groups = "<group name=\"g\">" + groups + "</group>";
             // The innermost group is the first place where an end tag directly follows another
             // tag, so the image layer lands there. The start of the layer tag is added back
             // because Replace took it out, which keeps the map's own layer after the groups.
             return Replace(groups, "></", "><imagelayer/></") + "<layer id=\"1\"";
         }()),
         "m: groups nest more than 64 deep"},
        {"no firstgid", false, Replace(Tmx(csv), "firstgid=\"1\" ", ""), "m: <tileset> has no firstgid attribute"},
        {"too few CSV cells", false, Tmx("<data encoding=\"csv\">1,2,3</data>"),
         "m: layer \"ground\": the layer holds 3 cells; the map has 6"},
        {"too many CSV cells", false, Tmx("<data encoding=\"csv\">1,2,3,4,5,6,7</data>"),
         "m: layer \"ground\": the layer holds more cells than the map's 6"},
        {"CSV id beyond 32 bits", false, Tmx("<data encoding=\"csv\">1,2,3,4,5,4294967296</data>"),
         "m: layer \"ground\": CSV value 6 is \"4294967296\", not a tile id"},
        {"base64 cut mid-cell", false, Tmx("<data encoding=\"base64\">" + Base64(Bytes(raw.begin(), raw.end() - 2)) + "</data>"),
         "m: layer \"ground\": the layer's 22 bytes are not a whole number of 4-byte cells"},
        {"base64 stray character", false, Tmx("<data encoding=\"base64\">AAAA*AAA</data>"),
         "m: layer \"ground\": base64 data has \"*\" at character 5"},
        {"zlib damaged", false,
         Tmx("<data encoding=\"base64\" compression=\"zlib\">" + Base64(damaged) + "</data>"),
         "m: layer \"ground\": zlib data is damaged: invalid distance too far back"},
        {"gzip of more cells than the map", false,
         Tmx("<data encoding=\"base64\" compression=\"gzip\">" + Base64(Deflated(tooMany, 31)) + "</data>"),
         "m: layer \"ground\": the layer holds more cells than the map's 6"},
        {"zlib that stops early", false,
         Tmx("<data encoding=\"base64\" compression=\"zlib\">" + Base64(Deflated(Bytes(raw.begin(), raw.begin() + 8), 15)) + "</data>"),
         "m: layer \"ground\": the layer holds 2 cells; the map has 6"},
        {"old XML encoding", false, Tmx("<data encoding=\"xml\"/>"),
         "m: layer \"ground\": encoding \"xml\" is not read here; save the layer as CSV or base64"},
        {"chunks", false, Tmx("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\"/></data>"),
         "m: layer \"ground\" is stored in chunks (an infinite map)"},
        {"layer size", false, Replace(Tmx(csv), "width=\"3\" height=\"2\">", "width=\"2\" height=\"2\">"),
         "m: layer \"ground\" is 2 \u00d7 2 tiles; the map is 3 \u00d7 2"},
        {"not JSON", true, "{\"width\":", "m: not a JSON object that can be read"},
        {"JSON infinite", true, Replace(Tmj("\"data\":[1,1,1,1,1,1]"), "\"infinite\":false", "\"infinite\":true"),
         "m: the map is infinite; the demo needs a fixed size (untick Infinite in Tiled's Map Properties)"},
        {"JSON fractional width", true, Replace(Tmj("\"data\":[1,1,1,1,1,1]"), "\"width\":3,", "\"width\":2.5,"),
         "m: \"width\" is \"2.5\"; it must be 1 to 32767"},
        {"JSON negative gid", true, Tmj("\"data\":[1,1,-1,1,1,1]"),
         "m: layer \"ground\": cell 3 is -1, not a tile id"},
        {"JSON short data", true, Tmj("\"data\":[1,1]"),
         "m: layer \"ground\": the layer holds 2 cells; the map has 6"},
        {"JSON cell cut inside a character", true,
         Tmj("\"data\":[1,1,\"a" + [] {
             // Characters of two bytes each, enough to make the value longer than a reason quotes,
             // so a cut at a fixed number of bytes can fall inside one. The expected reason ends
             // in a whole character and has no closing quote.
             std::string accents;
             for (int i = 0; i < 30; ++i) accents += "\u00e9";
             return accents;
         }() + "\",1,1,1]"),
         "m: layer \"ground\": cell 3 is \"a\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9, not a tile id"},
        {"JSON cells where a number belongs", true,
         Replace(Tmj("\"data\":[1,1,1,1,1,1]"), "\"width\":3,", "\"width\":{\"data\":[1,[2]]},"),
         "m: \"width\" is \"{\"data\":[1,[2]]}\"; it must be 1 to 32767"},
    };
    for (const Case& c : cases) {
        TiledMap map;
        std::string reason;
        const bool read = c.json ? ReadTiledMap(ReadTmjDocument, c.text, "m", NoFiles, &map, &reason)
                                 : ReadTiledMap(ReadTmxDocument, c.text, "m", NoFiles, &map, &reason);
        EXPECT_FALSE(read) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

}  // namespace

namespace {

// Where a file has more than one fault, both forms name the same one: the
// map's kind, then its sizes, then its tile sets, then its first tile layer;
// a later tile layer is never read for cells.
TEST(TiledReadersTest, BothFormsRefuseInTheOrderOfTheMapsRules) {
    const std::string csv = "<data encoding=\"csv\">" + Csv(Cells) + "</data>";
    const std::string gids = "\"data\":[1,2,3,4,5,6]";
    const std::string missingTsx = "<tileset firstgid=\"1\" source=\"missing.tsx\"/>";
    // Names the same file as the XML, so that one expected reason serves both forms.
    const std::string missingTsj = "{\"firstgid\":1, \"source\":\"missing.tsx\"}";
    // Width 9 on a map of 3, no height and data that is no CSV: reading this layer for its cells
    // would fail.
    const std::string laterTmx = "<layer name=\"top\" width=\"9\"><data encoding=\"csv\">x</data></layer></map>";
    // Opens with a comma and closes the array and the object, because it takes the place of the
    // end of Tmj's text.
    const std::string laterTmj = ", {\"type\":\"tilelayer\", \"name\":\"top\", \"data\":\"x\"}]}";
    struct Case {
        const char* name;
        std::string tmx;
        std::string tmj;
        const char* reason;  // null: read
    };
    // The first two cases have two faults each, and the reason shows which is met first. In the
    // third, the JSON pattern first occurs at the very end of the text, because the array of tile
    // sets is followed by a comma and not by a brace.
    const Case cases[] = {
        {"kind before tile sets",
         Replace(Tmx(csv, missingTsx), "orthogonal", "hexagonal"),
         Replace(Tmj(gids, missingTsj), "orthogonal", "hexagonal"),
         "m: the map is hexagonal; only orthogonal maps are read"},
        {"tile sets before the layer",
         Tmx("<data encoding=\"csv\">x</data>", missingTsx), Tmj("\"data\":[\"x\"]", missingTsj),
         "missing.tsx: no such file"},
        {"a later tile layer is not read",
         Replace(Tmx(csv), "</map>", laterTmx), Replace(Tmj(gids), "}]}", "}" + laterTmj),
         nullptr},
    };
    for (const Case& c : cases) {
        for (const bool json : {false, true}) {
            TiledMap map;
            std::string reason;
            const bool read = json ? ReadTiledMap(ReadTmjDocument, c.tmj, "m", NoFiles, &map, &reason)
                                   : ReadTiledMap(ReadTmxDocument, c.tmx, "m", NoFiles, &map, &reason);
            EXPECT_EQ(read, c.reason == nullptr) << c.name << (json ? " (JSON)" : " (XML)") << ": " << reason;
            // The case that should be read has a null reason, which must not be compared with a
            // string.
            if (c.reason != nullptr) {
                EXPECT_EQ(reason, c.reason) << c.name << (json ? " (JSON)" : "");
            }
            if (read) {
                EXPECT_EQ(map.layerName, "ground");
                EXPECT_EQ(map.ignoredLayers, std::vector<std::string>{"\"top\" (tile layer)"});
            }
        }
    }
}

}  // namespace
