#pragma once
// Pictures and text for the export and import tests, read and written with
// libpng's simplified interface, independent of the tool's own PNG code.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"

namespace scene_test {

const char* const SceneFiles[] = {"veltor.bmp",  "korea.bmp", "rimbo.bin",
                                  "palette.bin", "tile.bin",  "map.bin"};

// width x height x 4 bytes: red, green, blue, alpha.
struct RgbaImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int32_t x, int32_t y) const {
        return &rgba.at((static_cast<size_t>(y) * width + x) * 4);
    }
    uint8_t* At(int32_t x, int32_t y) { return &rgba.at((static_cast<size_t>(y) * width + x) * 4); }
};

inline RgbaImage ReadRgba(const std::string& path) {
    RgbaImage image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << png.message;
        return image;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int32_t>(png.width);
    image.height = static_cast<int32_t>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot decode " << path << ": " << png.message;
    }
    png_image_free(&png);
    return image;
}

// alpha: false writes an RGB PNG (the alpha bytes are dropped).
inline void WriteRgba(const std::string& path, const RgbaImage& image, bool alpha = true) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgb;
    const void* pixels = image.rgba.data();
    if (!alpha) {
        png.format = PNG_FORMAT_RGB;
        for (size_t i = 0; i < image.rgba.size(); i += 4)
            rgb.insert(rgb.end(), image.rgba.begin() + i, image.rgba.begin() + i + 3);
        pixels = rgb.data();
    }
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels, 0, nullptr)) << png.message;
}

// Runs a shell command in directory; its output goes to log for the message.
inline void Shell(const std::string& directory, const std::string& command) {
    Scratch log;
    const std::string line =
        "cd '" + directory + "' && " + command + " >'" + (log / "out") + "' 2>&1";
    const int status = std::system(line.c_str());
    ASSERT_EQ(status, 0) << command << "\n" << ReadFile(log / "out");
}

inline void WriteText(const std::string& path, const std::string& text) {
    tool_test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// text with its first `from` replaced by `to`; fails the test when absent.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\"";
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace scene_test
