// Frames written as images: whole files or none, and a kept file never harmed.

#include "assets/image_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/png_read_back.h"

namespace {

// Returns an absolute path to an empty directory under the working directory. Whatever an earlier
// run left there is removed first, because the tests compare the directory's complete listing and
// a stale file would fail them.
std::string NewDirectory(const char* name) {
    char buffer[4096];
    const std::string directory = std::string(getcwd(buffer, sizeof buffer)) + "/" + name;
    std::filesystem::remove_all(directory);
    std::filesystem::create_directory(directory);
    return directory;
}

// Collects the entries in a set, so the order in which readdir gives them does not matter.
// Subfolders are listed too. A directory that cannot be opened gives the same empty set as one
// that holds nothing.
std::set<std::string> Names(const std::string& directory) {
    std::set<std::string> names;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return names;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    closedir(listing);
    return names;
}

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// reads as an empty string.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A 3 x 2 frame whose indices are not their own colours.
struct SmallFrame {
    // Two rows, 0 1 2 and 255 254 7, which reach both ends of the palette.
    uint8_t pixels[6] = {0, 1, 2, 255, 254, 7};
    uint8_t palette[768] = {};
    SmallFrame() {
        // Each channel follows its own formula, so swapped channels or a shifted entry would show:
        // entry 7 is (248, 21, 93).
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(255 - i);
            palette[3 * i + 1] = static_cast<uint8_t>(i * 3);
            palette[3 * i + 2] = static_cast<uint8_t>(i ^ 0x5A);
        }
    }
};

TEST(ImageWriterTest, PngKeepsTheIndicesAndThePalette) {
    const std::string directory = NewDirectory("writer-png");
    // The upper-case ending must still choose PNG, and the name on disk must keep its case.
    const std::string path = directory + "/frame.PNG";
    const SmallFrame frame;
    std::string reason;
    ASSERT_TRUE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette, ExistingFile::Replace,
                                &reason))
        << reason;
    EXPECT_EQ(Names(directory), std::set<std::string>{"frame.PNG"});

    const std::string bytes = Contents(path);
    ReadBackPng png;
    ASSERT_EQ(ReadBack(std::vector<uint8_t>(bytes.begin(), bytes.end()), &png), "");
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.indices, (std::vector<uint8_t>{0, 1, 2, 255, 254, 7}));
    // All 768 bytes are compared, so entries that no pixel uses must survive as well.
    EXPECT_EQ(png.palette, std::vector<uint8_t>(frame.palette, frame.palette + 768));
    EXPECT_TRUE(png.alpha.empty()) << "a saved frame has no transparent entry";
}

// Whatever the outcome, the directory holds the earlier file or the whole new
// one, and no temporary file.
TEST(ImageWriterTest, ExistingFilesAreReplacedOrKeptWhole) {
    const SmallFrame frame;
    for (const char* name : {"old.png", "old.bmp"}) {
        const std::string directory = NewDirectory("writer-existing");
        // The stream that writes "earlier" is a temporary, closed at the end of its statement, so
        // the text is on disk before the writer looks at the path.
        const std::string path = directory + "/" + name;
        { std::ofstream(path) << "earlier"; }

        std::string reason;
        // Starts false so that the first call has to set it; it then enters the second call as
        // true, which has to clear it.
        bool taken = false;
        EXPECT_FALSE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette, ExistingFile::Keep,
                                     &reason, &taken));
        EXPECT_TRUE(taken) << name;
        EXPECT_EQ(reason, "cannot write \"" + path + "\": File exists");
        EXPECT_EQ(Contents(path), "earlier");
        EXPECT_EQ(Names(directory), std::set<std::string>{name});

        ASSERT_TRUE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette,
                                    ExistingFile::Replace, &reason, &taken))
            << reason;
        EXPECT_FALSE(taken);
        // name[4] is the first letter after the dot in "old.png" or "old.bmp", and so picks which
        // format's opening bytes to expect.
        EXPECT_EQ(Contents(path).substr(0, 2), name[4] == 'p' ? "\x89P" : "BM") << name;
        EXPECT_EQ(Names(directory), std::set<std::string>{name});
    }
}

// The one table of endings, in any case; only a name's last ending counts.
TEST(ImageWriterTest, TheNamesEndingChoosesTheFormat) {
    const struct {
        const char* name;
        ImageFormat format;
    } cases[] = {
        {"frame.png", ImageFormat::Png}, {"DIR/FRAME.PNG", ImageFormat::Png},
        {"a.Bmp", ImageFormat::Bmp},     {"run.gif", ImageFormat::Gif},
        {".gif", ImageFormat::Gif},      {"frame.png.txt", ImageFormat::None},
        {"png", ImageFormat::None},      {"", ImageFormat::None},
    };
    // ".gif" counts although nothing stands before the dot, while "png" has no dot and so no
    // ending.
    for (const auto& c : cases) EXPECT_EQ(ImageFormatForName(c.name), c.format) << c.name;
}

// A still frame is PNG or BMP: any other name is refused before a file exists.
TEST(ImageWriterTest, OtherFormatsAreRefusedWithoutAFile) {
    const std::string directory = NewDirectory("writer-other");
    const SmallFrame frame;
    for (const char* name : {"frame.gif", "frame.jpg"}) {
        const std::string path = directory + "/" + name;
        std::string reason;
        EXPECT_FALSE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette,
                                     ExistingFile::Replace, &reason));
        EXPECT_EQ(reason, "cannot write \"" + path + "\": the name ends in neither .png nor .bmp");
    }
    EXPECT_TRUE(Names(directory).empty());
}

TEST(ImageWriterTest, UnwritablePlaceIsOneReasonAndNoFile) {
    const std::string directory = NewDirectory("writer-missing");
    const SmallFrame frame;
    const std::string path = directory + "/no-such-folder/frame.png";
    std::string reason;
    // Starts true, so the writer must clear it: a missing folder is a failure, but not a name
    // already taken.
    bool taken = true;
    EXPECT_FALSE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette, ExistingFile::Keep,
                                 &reason, &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(reason, "cannot write \"" + path + "\": No such file or directory");
    // The listing would include folders, so this also shows that the missing folder was not
    // created on the way.
    EXPECT_TRUE(Names(directory).empty());
}

}  // namespace
