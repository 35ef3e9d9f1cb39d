// Frames written as images: whole files or none, and a kept file never harmed.

#include "assets/image_writer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

std::string NewDirectory(const char* name) {
    char buffer[4096];
    const std::string directory = std::string(getcwd(buffer, sizeof buffer)) + "/" + name;
    std::system(("rm -rf '" + directory + "' && mkdir '" + directory + "'").c_str());
    return directory;
}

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

std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A 3 x 2 frame whose indices are not their own colours.
struct SmallFrame {
    uint8_t pixels[6] = {0, 1, 2, 255, 254, 7};
    uint8_t palette[768] = {};
    SmallFrame() {
        for (int i = 0; i < 256; ++i) {
            palette[3 * i] = static_cast<uint8_t>(255 - i);
            palette[3 * i + 1] = static_cast<uint8_t>(i * 3);
            palette[3 * i + 2] = static_cast<uint8_t>(i ^ 0x5A);
        }
    }
};

TEST(ImageWriterTest, PngKeepsTheIndicesAndThePalette) {
    const std::string directory = NewDirectory("writer-png");
    const std::string path = directory + "/frame.PNG";
    const SmallFrame frame;
    std::string reason;
    ASSERT_TRUE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette, ExistingFile::Replace,
                                &reason))
        << reason;
    EXPECT_EQ(Names(directory), std::set<std::string>{"frame.PNG"});

    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    uint8_t rows[2][3] = {};
    png_bytep rowPointers[2] = {rows[0], rows[1]};
    png_colorp colours = nullptr;
    int count = 0;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(png_get_bit_depth(png, info), 8);
        EXPECT_EQ(png_get_image_width(png, info), 3u);
        EXPECT_EQ(png_get_image_height(png, info), 2u);
        png_get_PLTE(png, info, &colours, &count);
        ASSERT_EQ(count, 256);
        EXPECT_EQ(colours[254].red, 1);
        EXPECT_EQ(colours[254].green, 254 * 3 % 256);
        EXPECT_EQ(colours[254].blue, 254 ^ 0x5A);
        png_read_image(png, rowPointers);
    } else {
        ADD_FAILURE() << "libpng cannot read " << path;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    EXPECT_EQ(std::vector<uint8_t>(rows[0], rows[0] + 3), (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<uint8_t>(rows[1], rows[1] + 3), (std::vector<uint8_t>{255, 254, 7}));
}

// Whatever the outcome, the directory holds the earlier file or the whole new
// one, and no temporary file.
TEST(ImageWriterTest, ExistingFilesAreReplacedOrKeptWhole) {
    const SmallFrame frame;
    for (const char* name : {"old.png", "old.bmp"}) {
        const std::string directory = NewDirectory("writer-existing");
        const std::string path = directory + "/" + name;
        { std::ofstream(path) << "earlier"; }

        std::string reason;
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
        EXPECT_EQ(Contents(path).substr(0, 2), name[4] == 'p' ? "\x89P" : "BM") << name;
        EXPECT_EQ(Names(directory), std::set<std::string>{name});
    }
}

TEST(ImageWriterTest, UnwritablePlaceIsOneReasonAndNoFile) {
    const std::string directory = NewDirectory("writer-missing");
    const SmallFrame frame;
    const std::string path = directory + "/no-such-folder/frame.png";
    std::string reason;
    bool taken = true;
    EXPECT_FALSE(WriteFrameImage(path, frame.pixels, 3, 2, frame.palette, ExistingFile::Keep,
                                 &reason, &taken));
    EXPECT_FALSE(taken);
    EXPECT_EQ(reason, "cannot write \"" + path + "\": No such file or directory");
    EXPECT_TRUE(Names(directory).empty());
}

}  // namespace
