#pragma once
// Running demo-assets from a test, and reading what it reads and writes with
// plain readers of our own, independent of the program's.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace tool_test {

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    const std::string text = ReadFile(path);
    return std::vector<uint8_t>(text.begin(), text.end());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the tool with the given arguments (no shell quoting needed for the
// paths the tests make) in workingDirectory, capturing both streams.
inline ToolRun RunTool(const std::string& arguments, const std::string& workingDirectory = ".") {
    Scratch streams;
    const std::string command = "cd '" + workingDirectory + "' && '" + DEMO_ASSETS + "' " +
                                arguments + " >'" + (streams / "out") + "' 2>'" +
                                (streams / "err") + "'";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(streams / "out");
    run.err = ReadFile(streams / "err");
    return run;
}

inline int32_t Get16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline int64_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(b.at(at)) | uint32_t{b.at(at + 1)} << 8 |
                                uint32_t{b.at(at + 2)} << 16 | uint32_t{b.at(at + 3)} << 24);
}

// An 8-bit picture: width x height palette indices, top row first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;  // 256 x red, green, blue, as the file's table gives it
    uint8_t At(int32_t x, int32_t y) const { return pixels.at(static_cast<size_t>(y) * width + x); }
};

// The uncompressed 8-bit BMP files this project writes and reads.
inline Picture ParseBmp8(const std::vector<uint8_t>& b) {
    Picture picture;
    EXPECT_TRUE(b.size() >= 54 && b[0] == 'B' && b[1] == 'M');
    if (b.size() < 54) return picture;
    const int64_t offBits = Get32(b, 10);
    const int64_t infoSize = Get32(b, 14);
    picture.width = static_cast<int32_t>(Get32(b, 18));
    const int64_t storedHeight = Get32(b, 22);
    EXPECT_EQ(Get16(b, 28), 8);
    EXPECT_EQ(Get32(b, 30), 0);
    int64_t colours = Get32(b, 46);
    if (colours == 0) colours = 256;
    picture.height = static_cast<int32_t>(storedHeight < 0 ? -storedHeight : storedHeight);
    picture.palette.assign(768, 0);
    for (int64_t i = 0; i < colours && i < 256; ++i) {
        const size_t at = static_cast<size_t>(14 + infoSize + 4 * i);
        picture.palette[3 * i] = b.at(at + 2);
        picture.palette[3 * i + 1] = b.at(at + 1);
        picture.palette[3 * i + 2] = b.at(at);
    }
    const size_t stride = (static_cast<size_t>(picture.width) + 3) & ~size_t{3};
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height);
    for (int32_t stored = 0; stored < picture.height; ++stored) {
        const int32_t y = storedHeight < 0 ? stored : picture.height - 1 - stored;
        for (int32_t x = 0; x < picture.width; ++x) {
            picture.pixels[static_cast<size_t>(y) * picture.width + x] =
                b.at(static_cast<size_t>(offBits) + stride * stored + x);
        }
    }
    return picture;
}

// An RGB PNG: width x height x 3 bytes, top row first.
struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

inline RgbImage ReadPng(const std::string& path) {
    RgbImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << png.message;
        return image;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
    }
    png_image_free(&png);
    return image;
}

}  // namespace tool_test
