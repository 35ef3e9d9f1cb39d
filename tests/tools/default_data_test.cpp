/*
 * Checks the files MakeDefaultData writes, both as a process and as contents. The
 * DefaultDataMaking cases call it themselves, to compare repeated runs and to provoke failures.
 * The DefaultDataTest cases share one set, made before the first of them, read into memory and
 * deleted from disk at once; they parse those bytes with the small readers here. The limits are
 * mostly ranges and counts rather than exact bytes, so the art may change as long as its sizes,
 * key colours and general shape hold.
 */
#include "tools/art/default_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const char* const FileNames[] = {"palette.bin", "tile.bin", "map.bin", "veltor.bmp", "korea.bmp", "rimbo.bin"};

// A file that cannot be opened comes back empty, just like an empty file, so callers check the
// size or emptiness before trusting a comparison.
Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Low byte first: 0x34, 0x12 gives 0x1234. at() throws past the end, so a file cut short fails the
// test instead of being read beyond its bytes.
uint32_t U16(const Bytes& b, size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
// The cast to 16 bits restores the sign: 0xFF, 0xFF gives -1, not 65535.
int32_t S16(const Bytes& b, size_t at) { return static_cast<int16_t>(U16(b, at)); }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

// A fresh, empty path under the system's temporary directory.
fs::path FreshDirectory() {
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial number keeps
    // calls within one process apart. The folder itself is not created here.
    fs::path path = fs::temp_directory_path() /
                    ("default_data_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    // Clears what an earlier process with the same id may have left.
    fs::remove_all(path);
    return path;
}

// One 8-bit picture as the demo sees it: rows top first.
struct Picture {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// Does no bounds check: x and y must lie inside the picture.
int At(const Picture& picture, int x, int y) { return picture.pixels[static_cast<size_t>(y) * picture.width + x]; }

// The data set is made once for all the checks of its contents.
class DefaultDataTest : public ::testing::Test {
protected:
    // Failure is recorded here and reported by SetUp, so each test of the suite fails with the
    // reason. The files are read even then; a missing one gets an empty entry, and File still
    // finds its name.
    static void SetUpTestSuite() {
        fs::path directory = FreshDirectory();
        std::string reason;
        made_ = MakeDefaultData(directory.string().c_str(), &reason);
        madeReason_ = reason;
        for (const char* name : FileNames) files_[name] = ReadAll(directory / name);
        std::error_code ignored;
        fs::remove_all(directory, ignored);
    }
    void SetUp() override { ASSERT_TRUE(made_) << madeReason_; }

    static const Bytes& File(const char* name) { return files_.at(name); }

    // Checks the BMP's headers and colour table and decodes its pixels.
    static Picture ReadBmp(const char* name) {
        // On a malformed file this returns an empty or 0 by 0 picture after noting the failures,
        // so callers assert a width above 0 before going on.
        const Bytes& file = File(name);
        Picture picture;
        EXPECT_GE(file.size(), 1078u) << name;
        // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned,
        // hence the explicit return before the header is read. 1078 is 14 + 40 + 256 * 4: both
        // headers and the colour table.
        if (file.size() < 1078) return picture;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(U32(file, 2), file.size()) << name << ": bfSize";
        EXPECT_EQ(U32(file, 10), 1078u) << name << ": bfOffBits";
        EXPECT_EQ(U32(file, 14), 40u) << name << ": biSize";
        int32_t width = static_cast<int32_t>(U32(file, 18)), height = static_cast<int32_t>(U32(file, 22));
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_EQ(U16(file, 26), 1u) << name << ": biPlanes";
        EXPECT_EQ(U16(file, 28), 8u) << name << ": biBitCount";
        EXPECT_EQ(U32(file, 30), 0u) << name << ": biCompression";
        uint32_t colours = U32(file, 46);
        // For 8-bit pixels a count of 0 also means the full 256 entries.
        EXPECT_TRUE(colours == 0 || colours == 256) << name << ": biClrUsed " << colours;
        // Rows are padded to a multiple of four bytes: a width of 51 gives 54 & ~3 = 52.
        size_t stride = (static_cast<size_t>(width) + 3) & ~size_t{3};
        EXPECT_EQ(file.size(), 1078 + stride * height) << name;
        if (width <= 0 || height <= 0 || file.size() != 1078 + stride * height) return picture;
        const Bytes& palette = File("palette.bin");
        for (int i = 0; i < 256; ++i) {
            // The BMP stores blue, green, red and a spare byte; palette.bin stores red, green,
            // blue, hence the crossed offsets.
            EXPECT_EQ(file[54 + 4 * i], palette[3 * i + 2]) << name << ": blue of entry " << i;
            EXPECT_EQ(file[54 + 4 * i + 1], palette[3 * i + 1]) << name << ": green of entry " << i;
            EXPECT_EQ(file[54 + 4 * i + 2], palette[3 * i]) << name << ": red of entry " << i;
            EXPECT_EQ(file[54 + 4 * i + 3], 0) << name << ": reserved byte of entry " << i;
        }
        picture.width = width;
        picture.height = height;
        for (int row = 0; row < height; ++row) {
            // Stored bottom row first.
            size_t start = 1078 + stride * static_cast<size_t>(height - 1 - row);
            picture.pixels.insert(picture.pixels.end(), file.begin() + start, file.begin() + start + width);
            for (size_t pad = width; pad < stride; ++pad) EXPECT_EQ(file[start + pad], 0) << name << ": padding";
        }
        return picture;
    }

    static bool made_;
    static std::string madeReason_;
    static std::map<std::string, Bytes> files_;
};

bool DefaultDataTest::made_ = false;
std::string DefaultDataTest::madeReason_;
std::map<std::string, Bytes> DefaultDataTest::files_;

// Every pixel on the four edges is the key; returns how many are not.
int BorderPixelsNotKey(const Picture& picture, int key) {
    // Each comparison adds 0 or 1. The second loop leaves out the first and last rows, so corners
    // are not counted twice.
    int wrong = 0;
    for (int x = 0; x < picture.width; ++x) {
        wrong += At(picture, x, 0) != key;
        wrong += At(picture, x, picture.height - 1) != key;
    }
    for (int y = 1; y + 1 < picture.height; ++y) {
        wrong += At(picture, 0, y) != key;
        wrong += At(picture, picture.width - 1, y) != key;
    }
    return wrong;
}

int CountNot(const Picture& picture, int key) {
    int count = 0;
    for (uint8_t p : picture.pixels) count += p != key;
    return count;
}

// Each case works in its own scratch directory, removed afterwards.
class DefaultDataMaking : public ::testing::Test {
protected:
    // Only the path is chosen here; a case that needs the folder to exist beforehand creates it
    // itself.
    void SetUp() override { root_ = FreshDirectory(); }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
};

TEST_F(DefaultDataMaking, TwoRunsWriteTheSameBytes) {
    // Neither folder exists yet, and the second lacks its parent too, so MakeDefaultData has to
    // create the whole path.
    fs::path first = root_ / "first", second = root_ / "second" / "nested";
    std::string reason;
    ASSERT_TRUE(MakeDefaultData(first.string().c_str(), &reason)) << reason;
    ASSERT_TRUE(MakeDefaultData(second.string().c_str(), &reason)) << reason;
    for (const char* name : FileNames) {
        Bytes a = ReadAll(first / name), b = ReadAll(second / name);
        // Two missing files would compare equal, so emptiness is ruled out first.
        EXPECT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between two runs";
    }
    // Making again over an existing set replaces it with the same bytes.
    Bytes before = ReadAll(first / "map.bin");
    ASSERT_TRUE(MakeDefaultData(first.string().c_str(), &reason)) << reason;
    EXPECT_TRUE(ReadAll(first / "map.bin") == before);
}

TEST_F(DefaultDataMaking, FailsWithTheReasonWhenAFileCannotBeWritten) {
    fs::create_directories(root_);
    {
        // A plain file where the directory should be.
        fs::path blocked = root_ / "blocked";
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the call.
        std::ofstream(blocked) << "x";
        std::string reason;
        EXPECT_FALSE(MakeDefaultData(blocked.string().c_str(), &reason));
        EXPECT_NE(reason.find(blocked.string()), std::string::npos) << reason;
    }
    {
        // A directory where one of the files should be.
        fs::path target = root_ / "set";
        // A folder of that name cannot be opened for writing as a file, and the reason must name
        // the file that failed.
        fs::create_directories(target / "map.bin");
        std::string reason;
        EXPECT_FALSE(MakeDefaultData(target.string().c_str(), &reason));
        EXPECT_NE(reason.find("map.bin"), std::string::npos) << reason;
    }
}

TEST_F(DefaultDataTest, PaletteKeepsBlackAndTwoLoudKeyColours) {
    const Bytes& palette = File("palette.bin");
    ASSERT_EQ(palette.size(), 768u);
    EXPECT_EQ(palette[0], 0);
    EXPECT_EQ(palette[1], 0);
    EXPECT_EQ(palette[2], 0);
    std::set<uint32_t> colours;
    for (int i = 0; i < 256; ++i) {
        // Packs the three bytes into one number, so that the set counts distinct colours.
        uint32_t rgb = palette[3 * i] << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2];
        colours.insert(rgb);
        // The keys are left out because each would match itself in the loop below.
        if (i == 253 || i == 254) continue;
        for (int key : {253, 254})
            EXPECT_FALSE(palette[3 * i] == palette[3 * key] && palette[3 * i + 1] == palette[3 * key + 1] &&
                         palette[3 * i + 2] == palette[3 * key + 2])
                << "entry " << i << " has the colour of key " << key;
    }
    EXPECT_GT(colours.size(), 200u) << "ramps of mostly distinct shades";
}

TEST_F(DefaultDataTest, TileSetHoldsManySixteenPixelTilesWithoutKeyColours) {
    const Bytes& tiles = File("tile.bin");
    ASSERT_GE(tiles.size(), 4u);
    EXPECT_EQ(tiles[0], 4);
    EXPECT_EQ(tiles[1], 4);
    int count = S16(tiles, 2);
    EXPECT_GE(count, 48);
    // A tile is 16 * 16 = 256 bytes after a four-byte header, so 48 tiles make exactly 12292
    // bytes.
    ASSERT_EQ(tiles.size(), 4u + static_cast<size_t>(count) * 256);
    std::set<Bytes> distinct;
    for (int t = 0; t < count; ++t) {
        Bytes tile(tiles.begin() + 4 + t * 256, tiles.begin() + 4 + (t + 1) * 256);
        distinct.insert(tile);
        for (size_t i = 0; i < tile.size(); ++i) {
            // ASSERT ends the test at the first key pixel instead of printing a failure for each
            // one.
            ASSERT_NE(tile[i], 253) << "tile " << t << " pixel " << i;
            ASSERT_NE(tile[i], 254) << "tile " << t << " pixel " << i;
        }
    }
    EXPECT_EQ(static_cast<int>(distinct.size()), count) << "no tile is stored twice";
}

TEST_F(DefaultDataTest, MapIsLargeAndNamesOnlyExistingTiles) {
    const Bytes& map = File("map.bin");
    const Bytes& tiles = File("tile.bin");
    ASSERT_GE(map.size(), 4u);
    ASSERT_GE(tiles.size(), 4u);
    int count = S16(tiles, 2);
    int width = S16(map, 0), height = S16(map, 2);
    EXPECT_GE(width, 160);
    EXPECT_GE(height, 120);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    ASSERT_EQ(map.size(), 4u + 2u * width * height);
    std::set<int> used;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Cells run row by row from byte 4, two bytes each: in a map 160 wide, column 3 of row
            // 2 is at 4 + 2 * (2 * 160 + 3) = 650.
            int cell = S16(map, 4 + 2 * (static_cast<size_t>(r) * width + c));
            ASSERT_GE(cell, 0) << "cell " << c << "," << r;
            ASSERT_LT(cell, count) << "cell " << c << "," << r;
            used.insert(cell);
        }
    // A place, not a carpet: most of the tile set shows up somewhere.
    EXPECT_GT(static_cast<int>(used.size()), count * 3 / 4);
    // Sea all round: the border uses only a handful of tiles (the sea's textures).
    std::set<int> border;
    // The corners are visited twice, which a set absorbs.
    for (int c = 0; c < width; ++c) {
        border.insert(S16(map, 4 + 2 * c));
        border.insert(S16(map, 4 + 2 * (static_cast<size_t>(height - 1) * width + c)));
    }
    for (int r = 0; r < height; ++r) {
        border.insert(S16(map, 4 + 2 * (static_cast<size_t>(r) * width)));
        border.insert(S16(map, 4 + 2 * (static_cast<size_t>(r) * width + width - 1)));
    }
    EXPECT_LE(border.size(), 4u);
}

TEST_F(DefaultDataTest, SweepingSpriteHasItsKeyAroundAndDiffersFromItsMirror) {
    Picture craft = ReadBmp("veltor.bmp");
    ASSERT_GT(craft.width, 0);
    EXPECT_GE(craft.width, 120);
    EXPECT_LE(craft.width, 200);
    EXPECT_GE(craft.height, 64);
    EXPECT_LE(craft.height, 128);
    EXPECT_EQ(BorderPixelsNotKey(craft, 253), 0);
    int solid = CountNot(craft, 253);
    EXPECT_GT(solid, craft.width * craft.height / 3);
    // Compares each pixel with its opposite in the same row, so an unequal pair counts twice, once
    // from either side.
    int differing = 0;
    for (int y = 0; y < craft.height; ++y)
        for (int x = 0; x < craft.width; ++x) differing += At(craft, x, y) != At(craft, craft.width - 1 - x, y);
    EXPECT_GT(differing, solid / 4) << "the mirrored craft must visibly differ";
    // It hangs from the top of the screen, its broad envelope over the gondola:
    // stored upside down, the widest row would land in the lower half.
    int widestRow = 0, widest = -1;
    for (int y = 0; y < craft.height; ++y) {
        int opaque = 0;
        for (int x = 0; x < craft.width; ++x) opaque += At(craft, x, y) != 253;
        // The strict comparison keeps the topmost row when several are equally wide.
        if (opaque > widest) {
            widest = opaque;
            widestRow = y;
        }
    }
    EXPECT_LT(widestRow, craft.height / 2);
}

TEST_F(DefaultDataTest, CornerEmblemHasItsKeyAround) {
    Picture emblem = ReadBmp("korea.bmp");
    ASSERT_GT(emblem.width, 0);
    EXPECT_GE(emblem.width, 64);
    EXPECT_LE(emblem.width, 128);
    EXPECT_GE(emblem.height, 48);
    EXPECT_LE(emblem.height, 96);
    // This picture's key is 254, while the sweeping sprite's is 253.
    EXPECT_EQ(BorderPixelsNotKey(emblem, 254), 0);
    EXPECT_GT(CountNot(emblem, 254), emblem.width * emblem.height / 3);
}

TEST_F(DefaultDataTest, AnimationHasTenDistinctFramesWithBlackAround) {
    const Bytes& strip = File("rimbo.bin");
    // The strip has no header: a frame is 51 * 62 = 3162 bytes, and ten of them make 31620.
    constexpr int FrameWidth = 51, FrameHeight = 62, FrameBytes = FrameWidth * FrameHeight;
    ASSERT_EQ(strip.size(), 10u * FrameBytes);
    std::set<Bytes> frames;
    for (int f = 0; f < 10; ++f) {
        Picture frame;
        frame.width = FrameWidth;
        frame.height = FrameHeight;
        // Frames lie one after another without padding, so frame 2 starts at byte 6324.
        frame.pixels.assign(strip.begin() + f * FrameBytes, strip.begin() + (f + 1) * FrameBytes);
        // Index 0, black, plays the part of the key here.
        EXPECT_EQ(BorderPixelsNotKey(frame, 0), 0) << "frame " << f;
        EXPECT_GT(CountNot(frame, 0), FrameBytes / 8) << "frame " << f;
        frames.insert(frame.pixels);
    }
    // The set merges equal frames, so a repeated one would leave fewer than ten.
    EXPECT_EQ(frames.size(), 10u) << "every frame differs from every other";
}

}  // namespace
