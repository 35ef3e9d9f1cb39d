#pragma once
// Small frames tested as pictures: one line of characters per row, one
// character per palette index, so that a failing check prints what the frame
// shows beside what it should show, with the differing pixels marked.
//
//   EXPECT_TRUE(ShowsPicture(display, {
//       "....34.5..",
//       "..5.43....",
//   }));

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "display/memory/memory_display.h"

namespace frame_picture {

// Characters for consecutive palette indices: chars[i] stands for first + i.
struct KeyRun {
    const char* chars;
    int first;
};

// Which character stands for which palette index. An index without one
// shows as '?', which no key may use, so it never matches a written picture.
class PictureKey {
public:
    PictureKey(std::initializer_list<KeyRun> runs) : charOf(256, '?') {
        for (const KeyRun& run : runs)
            for (int i = 0; run.chars[i] != '\0' && run.first + i < 256; ++i)
                charOf[static_cast<size_t>(run.first + i)] = run.chars[i];
    }
    char CharOf(uint8_t index) const { return charOf[index]; }
    bool Uses(char c) const { return c != '?' && charOf.find(c) != std::string::npos; }

private:
    std::string charOf;  // by palette index
};

// 0 (the placeholder's colour) as '.', 1 to 9 as their digits.
inline const PictureKey& Digits() {
    static const PictureKey key = {{".", 0}, {"123456789", 1}};
    return key;
}

// The rows of a frame of width x height bytes, rows width bytes apart.
inline std::vector<std::string> PictureOf(const uint8_t* frame, int32_t width, int32_t height,
                                          const PictureKey& key) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row += key.CharOf(frame[y * width + x]);
        rows.push_back(row);
    }
    return rows;
}

// Success when the display's last presented frame is the picture, every row
// of it as wide as the frame. Otherwise, row by row, the picture, the frame
// and a mark under each pixel where they differ.
inline testing::AssertionResult ShowsPicture(const MemoryDisplay& display,
                                             const std::vector<std::string>& picture,
                                             const PictureKey& key = Digits()) {
    for (size_t y = 0; y < picture.size(); ++y)
        for (size_t x = 0; x < picture[y].size(); ++x)
            if (!key.Uses(picture[y][x]))
                return testing::AssertionFailure()
                       << "the picture's '" << picture[y][x] << "' at x " << x << ", y " << y
                       << " stands for no palette index";
    const std::vector<std::string> shown =
        PictureOf(display.frame, display.width, display.height, key);

    size_t columnWidth = std::max<size_t>(static_cast<size_t>(display.width), 8);
    for (const std::string& row : picture) columnWidth = std::max(columnWidth, row.size());
    auto column = [&](const std::string& text) {
        return text + std::string(columnWidth + 2 - text.size(), ' ');
    };
    const size_t rows = std::max(picture.size(), shown.size());
    bool sameShape = picture.size() == shown.size();
    int64_t differing = 0;
    std::string table = "row  " + column("expected") + column("shown") + "differs\n";
    for (size_t y = 0; y < rows; ++y) {
        const std::string expected = y < picture.size() ? picture[y] : "";
        const std::string got = y < shown.size() ? shown[y] : "";
        if (expected.size() != got.size()) sameShape = false;
        std::string marks;
        for (size_t x = 0; x < std::max(expected.size(), got.size()); ++x) {
            const bool differs = x >= expected.size() || x >= got.size() || expected[x] != got[x];
            marks += differs ? '^' : ' ';
            differing += differs;
        }
        const std::string number = std::to_string(y);
        table += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "  " +
                 column(expected) + column(got) + marks + "\n";
    }
    if (differing == 0) return testing::AssertionSuccess();
    std::string summary = std::to_string(differing) + " pixels differ";
    if (differing == 1) summary = "1 pixel differs";
    if (!sameShape)
        summary = "the picture is not " + std::to_string(display.width) + " x " +
                  std::to_string(display.height);
    return testing::AssertionFailure() << summary << ":\n" << table;
}

}  // namespace frame_picture
