// Users' own art imported as they make it: palettes of their own whose black
// is also a key entry's colour, the BMPs ImageMagick and PIL write, grey and
// 1-bit sheets, maps of the smaller program's size. Inputs are made here with
// ImageMagick (convert) and PIL (/usr/bin/python3) from the exported scene.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/scene_test_support.h"
#include "tests/tools/tool_test_support.h"

namespace {

// The helpers of both support headers, by their plain names.
using namespace scene_test;  // NOLINT(google-build-using-namespace)
using namespace tool_test;   // NOLINT(google-build-using-namespace)

constexpr int32_t FrameWidth = 51, FrameHeight = 62, Frames = 10;

class UserArtTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RunTool("make " + data.path).status, 0);
        const ToolRun exported = RunTool("export " + data.path + " " + scene.path);
        ASSERT_EQ(exported.status, 0) << exported.err;
    }
    ToolRun Import(const std::string& options = "") {
        return RunTool("import " + (scene / "scene.tmx") + " " + out.path + options);
    }
    void ExpectNothingWritten() {
        for (const char* name : SceneFiles) EXPECT_TRUE(ReadBytes(out / name).empty()) << name;
    }

    Scratch data;
    Scratch scene;
    Scratch out;
};

// Draws an opaque black frame into veltor, korea and each frame of rimbo,
// saving them as RGBA PNGs (no palette to keep an index by). With "48" the
// sheet and the pictures are first brought to black and the 47 colours the
// sheet uses most, which palette.gpl then holds; with "full" palette.gpl is
// the exported one, black only at entry 0, rimbo's key.
const char* const BlackOutlines =
    "/usr/bin/python3 -c \"import sys\n"
    "from PIL import Image, ImageDraw\n"
    "mode=sys.argv[1]\n"
    "pal=[tuple(int(v) for v in l.split()[:3]) for l in open('palette.gpl').read().splitlines()[4:]]\n"
    "q=None\n"
    "if mode=='48':\n"
    "  h=Image.open('tiles.png').histogram()\n"
    "  most=sorted(((n,i) for i,n in enumerate(h) if n and pal[i]!=(0,0,0)),reverse=True)[:47]\n"
    "  keep=[(0,0,0)]+[pal[i] for n,i in most]\n"
    "  q=Image.new('P',(1,1)); q.putpalette([c for e in keep for c in e]+[0]*(3*(256-48)))\n"
    "  open('palette.gpl','w').write('GIMP Palette\\n#\\n'+''.join('%d %d %d\\n'%e for e in keep))\n"
    "def reduce(im):\n"
    "  rgba=im.convert('RGBA')\n"
    "  if q is None: return rgba\n"
    "  r=rgba.convert('RGB').quantize(palette=q,dither=0).convert('RGB'); r.putalpha(rgba.getchannel('A'))\n"
    "  return r\n"
    "reduce(Image.open('tiles.png')).convert('RGB').save('tiles.png')\n"
    "for name,boxes in (('veltor',[(10,10,70,50)]),('korea',[(5,5,40,30)]),"
    "('rimbo',[(51*f+4,6,51*f+30,40) for f in range(10)])):\n"
    "  im=reduce(Image.open(name+'.png')); d=ImageDraw.Draw(im)\n"
    "  for b in boxes: d.rectangle(b,outline=(0,0,0,255),width=2)\n"
    "  im.save(name+'.png')\"";

// Every pixel of the picture at path against the imported indices: a
// transparent one is the key, an opaque one never is and shows its colour.
void ExpectPixelsKept(const std::string& path, const std::vector<uint8_t>& indices,
                      const std::vector<uint8_t>& palette, uint8_t key) {
    const RgbaImage image = ReadRgba(path);
    ASSERT_EQ(indices.size(), static_cast<size_t>(image.width) * image.height) << path;
    int64_t black = 0, wrong = 0;
    std::string first;
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = image.At(x, y);
            const uint8_t index = indices[static_cast<size_t>(y) * image.width + x];
            const bool kept = p[3] == 0 ? index == key
                                        : index != key && palette[3 * index] == p[0] &&
                                              palette[3 * index + 1] == p[1] &&
                                              palette[3 * index + 2] == p[2];
            black += p[3] == 255 && p[0] == 0 && p[1] == 0 && p[2] == 0;
            if (!kept && wrong++ == 0) first = std::to_string(x) + ", " + std::to_string(y);
        }
    }
    EXPECT_GT(black, 0) << path << " has no opaque black to keep";
    EXPECT_EQ(wrong, 0) << path << ": pixels lost, the first at (" << first << ")";
}

// rimbo.bin's ten frames as one strip, as rimbo.png lays them out.
std::vector<uint8_t> StripOf(const std::vector<uint8_t>& frames) {
    std::vector<uint8_t> strip(frames.size());
    for (int32_t f = 0; f < Frames; ++f)
        for (int32_t y = 0; y < FrameHeight; ++y)
            for (int32_t x = 0; x < FrameWidth; ++x)
                strip.at(static_cast<size_t>(y) * FrameWidth * Frames + f * FrameWidth + x) =
                    frames.at(static_cast<size_t>(f) * FrameWidth * FrameHeight + y * FrameWidth + x);
    return strip;
}

class OpaqueBlackTest : public UserArtTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OpaqueBlackTest, StaysBlackInEveryPictureWithItsKeyApart) {
    Shell(scene.path, std::string(BlackOutlines) + " " + GetParam());
    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::vector<uint8_t> palette = ReadBytes(out / "palette.bin");
    ASSERT_EQ(palette.size(), 768u);
    ExpectPixelsKept(scene / "veltor.png", ParseBmp8(ReadBytes(out / "veltor.bmp")).pixels, palette,
                     253);
    ExpectPixelsKept(scene / "korea.png", ParseBmp8(ReadBytes(out / "korea.bmp")).pixels, palette,
                     254);
    ExpectPixelsKept(scene / "rimbo.png", StripOf(ReadBytes(out / "rimbo.bin")), palette, 0);
    if (std::string(GetParam()) == "48") {
        // The padded key entries have colours of their own.
        std::vector<std::vector<uint8_t>> colours;
        for (int i = 0; i < 48; ++i) colours.emplace_back(&palette[3 * i], &palette[3 * i + 3]);
        for (const int key : {253, 254}) {
            const std::vector<uint8_t> colour(&palette[3 * key], &palette[3 * key + 3]);
            EXPECT_EQ(std::count(colours.begin(), colours.end(), colour), 0) << "entry " << key;
            colours.push_back(colour);
        }
    } else {
        // Black had only rimbo's key: the outline took an entry nothing used.
        EXPECT_EQ(ReadBytes(out / "tile.bin"), ReadBytes(data / "tile.bin"));
        EXPECT_EQ(std::vector<uint8_t>(palette.begin(), palette.begin() + 3),
                  (std::vector<uint8_t>{0, 0, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, OpaqueBlackTest, ::testing::Values("48", "full"));

TEST_F(UserArtTest, OpaqueBlackWithNoFreeEntryIsRefusedNamingPictureColourAndCount) {
    // The first tile takes every entry of the palette, so none is free.
    Shell(scene.path, std::string(BlackOutlines) + " full");
    Shell(scene.path, "/usr/bin/python3 -c \"from PIL import Image\n"
                      "t=Image.open('tiles.png').convert('RGB')\n"
                      "pal=[tuple(int(v) for v in l.split()[:3]) for l in open('palette.gpl').read().splitlines()[4:]]\n"
                      "for i in range(256): t.putpixel((i%16,i//16),pal[i])\n"
                      "t.save('tiles.png')\"");
    const RgbaImage rimbo = ReadRgba(scene / "rimbo.png");
    int64_t black = 0;
    for (size_t i = 0; i < rimbo.rgba.size(); i += 4) {
        black += rimbo.rgba[i + 3] == 255 && rimbo.rgba[i] == 0 && rimbo.rgba[i + 1] == 0 &&
                 rimbo.rgba[i + 2] == 0;
    }
    const ToolRun imported = Import();
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "demo-assets: " + (scene / "rimbo.png") + ": " + std::to_string(black) +
                                " opaque pixels are (0, 0, 0), which the palette (palette.gpl "
                                "beside the map) has only at entry 0, this picture's key, and no "
                                "entry is free to take them\n");
    ExpectNothingWritten();
}

// One BMP form: the picture it replaces, how its source is first brought to
// few enough colours (0: left as it is), the command that writes it, and the
// bits and compression its header must show.
struct BmpForm {
    const char* name;
    const char* picture;  // "tiles" or "veltor"
    int colours;
    const char* command;  // from SOURCE.png to SOURCE.bmp
    int bits;
    int compression;
};

// Brings tiles.png to the N colours of the palette it uses most, every pixel
// to the nearest of them, as an RGB PNG.
const char* const FewColours =
    "/usr/bin/python3 -c \"import sys\n"
    "from PIL import Image\n"
    "n=int(sys.argv[1]); t=Image.open('tiles.png'); h=t.histogram(); p=t.getpalette()\n"
    "most=sorted(((c,i) for i,c in enumerate(h) if c),reverse=True)[:n]\n"
    "q=Image.new('P',(1,1)); keep=[p[3*i:3*i+3] for c,i in most]\n"
    "q.putpalette(sum(keep,[])+keep[0]*(256-n))\n"
    "t.convert('RGB').quantize(palette=q,dither=0).convert('RGB').save('tiles.png')\"";

// RLE4 as the format has it (encoded runs, absolute runs of three or more
// differing pixels padded to 16 bits, an end of line a row and an end of
// bitmap), which no tool here writes: from tiles.png of at most 16 colours.
const char* const WriteRle4 =
    "/usr/bin/python3 -c \"import struct\n"
    "from PIL import Image\n"
    "t=Image.open('tiles.png').convert('RGB'); w,h=t.size\n"
    "cols=sorted(set(t.getdata())); idx={c:i for i,c in enumerate(cols)}; px=[idx[c] for c in t.getdata()]\n"
    "out=bytearray()\n"
    "for y in range(h-1,-1,-1):\n"
    "  row=px[y*w:(y+1)*w]; x=0\n"
    "  while x<w:\n"
    "    n=1\n"
    "    while x+n<w and n<255 and row[x+n]==row[x]: n+=1\n"
    "    if n>=2: out+=bytes([n,row[x]*17]); x+=n; continue\n"
    "    e=x\n"
    "    while e<w and e-x<255 and (e+1>=w or row[e+1]!=row[e]): e+=1\n"
    "    k=e-x\n"
    "    if k<3: out+=bytes([1,row[x]<<4]); x+=1; continue\n"
    "    seg=row[x:e]+[0]; data=bytes((seg[i]<<4)|seg[i+1] for i in range(0,k,2))\n"
    "    out+=bytes([0,k])+data+(b'\\0' if len(data)%2 else b''); x=e\n"
    "  out+=b'\\0\\0'\n"
    "out+=b'\\0\\1'\n"
    "table=b''.join(bytes([c[2],c[1],c[0],0]) for c in cols)+b'\\0'*4*(16-len(cols))\n"
    "off=14+40+64\n"
    "hdr=b'BM'+struct.pack('<IHHI',off+len(out),0,0,off)+struct.pack('<IiiHHIIiiII',40,w,h,1,4,2,len(out),0,0,16,0)\n"
    "open('tiles.bmp','wb').write(hdr+table+out)\"";

const BmpForm BmpForms[] = {
    {"ImageMagick_8_bit_RLE8", "tiles", 0, "convert tiles.png -type Palette tiles.bmp", 8, 1},
    {"ImageMagick_8_bit_uncompressed", "tiles", 0,
     "convert tiles.png -type Palette -compress None tiles.bmp", 8, 0},
    {"ImageMagick_4_bit", "tiles", 16, "convert tiles.png -colors 16 tiles.bmp", 4, 0},
    {"ImageMagick_1_bit", "tiles", 2, "convert tiles.png -colors 2 tiles.bmp", 1, 0},
    {"ImageMagick_24_bit_from_flatten", "tiles", 0, "convert tiles.png -flatten tiles.bmp", 24, 0},
    {"ImageMagick_32_bit_bit_fields_with_alpha", "veltor", 0,
     "convert veltor.png -type TrueColorAlpha veltor.bmp", 32, 3},
    {"PIL_8_bit", "tiles", 0,
     "/usr/bin/python3 -c \"from PIL import Image; Image.open('tiles.png').save('tiles.bmp')\"", 8, 0},
    {"PIL_24_bit", "tiles", 0,
     "/usr/bin/python3 -c \"from PIL import Image; "
     "Image.open('tiles.png').convert('RGB').save('tiles.bmp')\"", 24, 0},
    {"PIL_32_bit_with_alpha", "veltor", 0,
     "/usr/bin/python3 -c \"from PIL import Image; "
     "Image.open('veltor.png').convert('RGBA').save('veltor.bmp')\"", 32, 0},
    {"RLE4", "tiles", 16, WriteRle4, 4, 2},
};

class BmpFormTest : public UserArtTest, public ::testing::WithParamInterface<BmpForm> {};

TEST_P(BmpFormTest, ImportsAsTheSamePictureInPng) {
    const BmpForm& form = GetParam();
    const std::string picture = form.picture;
    if (form.colours > 0) Shell(scene.path, std::string(FewColours) + " " + std::to_string(form.colours));
    // The same scene with the picture as a PNG is what the BMP must give.
    Scratch expected;
    const ToolRun reference = RunTool("import " + (scene / "scene.tmx") + " " + expected.path);
    ASSERT_EQ(reference.status, 0) << reference.err;

    Shell(scene.path, form.command);
    const std::vector<uint8_t> bmp = ReadBytes(scene / (picture + ".bmp"));
    ASSERT_GE(bmp.size(), 34u);
    EXPECT_EQ(Get16(bmp, 28), form.bits) << "not the form meant";
    EXPECT_EQ(Get32(bmp, 30), form.compression) << "not the form meant";
    ASSERT_EQ(std::remove((scene / (picture + ".png")).c_str()), 0);
    if (picture == "tiles") {
        WriteText(scene / "tiles.tsx", Replaced(ReadFile(scene / "tiles.tsx"),
                                                            "tiles.png", "tiles.bmp"));
    }
    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    for (const char* name : SceneFiles) {
        EXPECT_EQ(ReadBytes(expected / name), ReadBytes(out / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BmpFormTest, ::testing::ValuesIn(BmpForms),
                         [](const ::testing::TestParamInfo<BmpForm>& info) {
                             return std::string(info.param.name);
                         });

// The map as exported (full.tmx) cut to its first columns and rows, into
// scene.tmx, as Tiled saves a resized map.
const char* const CutMap =
    "/usr/bin/python3 -c \"import sys,re\n"
    "w,h=int(sys.argv[1]),int(sys.argv[2]); t=open('full.tmx').read()\n"
    "m=re.search(r'<data encoding=.csv.>(.*?)</data>',t,re.S)\n"
    "rows=[r.strip().strip(',').split(',') for r in m.group(1).strip().splitlines()]\n"
    "csv='\\n'+',\\n'.join(','.join(r[:w]) for r in rows[:h])+'\\n'\n"
    "t=t[:m.start(1)]+csv+t[m.end(1):]\n"
    "t=t.replace('width=\\\"192\\\" height=\\\"144\\\"','width=\\\"%d\\\" height=\\\"%d\\\"'%(w,h))\n"
    "open('scene.tmx','w').write(t)\"";

TEST_F(UserArtTest, AMapOnlyDemoGdiRunsImportsWithAWarningAndASmallerOneIsRefused) {
    const std::string map = scene / "scene.tmx";
    Shell(scene.path, "cp scene.tmx full.tmx && " + std::string(CutMap) + " 32 19");
    ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "demo-assets: warning: " + map + ": the map is 32 \u00d7 19 tiles: "
                            "demo-gdi runs it; too small for demo-ddraw (needs 42 \u00d7 32)\n");
    EXPECT_EQ(Get16(ReadBytes(out / "map.bin"), 0), 32);
    // check judges the imported set the same way.
    const ToolRun checked = RunTool("check " + out.path);
    EXPECT_NE(checked.out.find("fits demo-gdi (needs 32 \u00d7 19); too small for demo-ddraw"),
              std::string::npos)
        << checked.out;

    Scratch smaller;
    Shell(scene.path, std::string(CutMap) + " 31 19");
    imported = RunTool("import " + map + " " + smaller.path);
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err, "demo-assets: " + map + ": the map is 31 \u00d7 19 tiles, too small for "
                            "demo-gdi (needs 32 \u00d7 19); too small for demo-ddraw (needs 42 "
                            "\u00d7 32)\n");
    for (const char* name : SceneFiles) EXPECT_TRUE(ReadBytes(smaller / name).empty()) << name;
}

TEST_F(UserArtTest, AColourNotInThePaletteNamesThePaletteUsed) {
    Shell(scene.path, "/usr/bin/python3 -c \"from PIL import Image\n"
                      "v=Image.open('veltor.png').convert('RGBA'); v.putpixel((33,4),(12,200,7,255))\n"
                      "v.save('veltor.png')\"");
    const std::string prefix = "demo-assets: " + (scene / "veltor.png") +
                               ": colour (12, 200, 7) at (33, 4) is not in the palette (";
    ToolRun imported = Import();
    EXPECT_EQ(imported.err, prefix + "palette.gpl beside the map)\n");
    Shell(scene.path, "mv palette.gpl mine.gpl");
    imported = Import(" --palette " + (scene / "mine.gpl"));
    EXPECT_EQ(imported.err, prefix + "--palette " + (scene / "mine.gpl") + ")\n");
    imported = Import();
    EXPECT_EQ(imported.err, prefix + "the own palette of " + (scene / "tiles.png") + ")\n");
    ExpectNothingWritten();
}

// A grey sheet's palette is its grey levels: 8-bit grey from PIL, 1-bit from
// ImageMagick's -monochrome; the sprites brought to the same greys.
struct GreySheet {
    const char* name;
    const char* sheet;  // the command that makes tiles.png grey
    int depth;
};

const GreySheet GreySheets[] = {
    {"PIL_8_bit_grey",
     "/usr/bin/python3 -c \"from PIL import Image; Image.open('tiles.png').convert('L').save('tiles.png')\"",
     8},
    {"ImageMagick_1_bit", "convert tiles.png -monochrome tiles.png", 1},
};

class GreySheetTest : public UserArtTest, public ::testing::WithParamInterface<GreySheet> {};

TEST_P(GreySheetTest, HasItsGreyLevelsAsThePalette) {
    const GreySheet& grey = GetParam();
    Shell(scene.path, grey.sheet);
    Shell(scene.path, "rm palette.gpl && /usr/bin/python3 -c \"import sys\n"
                      "from PIL import Image\n"
                      "top=(1<<int(sys.argv[1]))-1\n"
                      "for n in ('veltor','korea','rimbo'):\n"
                      "  im=Image.open(n+'.png').convert('RGBA'); a=im.getchannel('A')\n"
                      "  g=im.convert('L').point(lambda v: round(round(v*top/255)*255/top))\n"
                      "  Image.merge('LA',(g,a)).save(n+'.png')\" " + std::to_string(grey.depth));
    const std::vector<uint8_t> header = ReadBytes(scene / "tiles.png");
    ASSERT_GT(header.size(), 26u);
    ASSERT_EQ(header[24], grey.depth);
    ASSERT_EQ(header[25], 0) << "tiles.png is not grey";

    const ToolRun imported = Import();
    ASSERT_EQ(imported.status, 0) << imported.err;
    const std::vector<uint8_t> palette = ReadBytes(out / "palette.bin");
    const int levels = 1 << grey.depth;
    for (int i = 0; i < levels; ++i) {
        const uint8_t level = static_cast<uint8_t>(i * 255 / (levels - 1));
        EXPECT_EQ(std::vector<uint8_t>(&palette.at(3 * i), &palette.at(3 * i) + 3),
                  (std::vector<uint8_t>{level, level, level})) << "entry " << i;
    }
    // Every tile pixel is the index of its grey level.
    const RgbaImage sheet = ReadRgba(scene / "tiles.png");
    const std::vector<uint8_t> tiles = ReadBytes(out / "tile.bin");
    int64_t wrong = 0;
    for (int32_t t = 0; t < Get16(tiles, 2); ++t)
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                wrong += tiles.at(4 + static_cast<size_t>(t) * 256 + y * 16 + x) !=
                         sheet.At(t % 16 * 16 + x, t / 16 * 16 + y)[0] * (levels - 1) / 255;
    EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, GreySheetTest, ::testing::ValuesIn(GreySheets),
                         [](const ::testing::TestParamInfo<GreySheet>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
