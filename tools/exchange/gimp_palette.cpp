/*
 * Writes the 256-entry palette as GIMP palette text and reads such text back into 768 bytes of
 * red, green and blue. The writer labels an entry with its index and the pictures it is the key
 * of; the reader ignores labels, so an entry's position alone decides its index. Parsing stops at
 * the first fault, and each refusal goes through Fail, which sets the reason and returns false.
 */
#include "tools/exchange/gimp_palette.h"

#include <cstdio>
#include <cstring>
#include <sstream>

#include "app/scene_load.h"

namespace {

constexpr int Entries = 256;

std::string EntryName(int index) {
    std::string name = std::to_string(index);
    if (index == AnimationKey) name += std::string(" key of ") + AnimationFile;
    if (index == SweepingSpriteKey) name += std::string(" key of ") + SweepingSpriteFile;
    if (index == CornerSpriteKey) name += std::string(" key of ") + CornerSpriteFile;
    return name;
}

bool Fail(std::string* reason, const std::string& file, const std::string& text) {
    *reason = file + ": " + text;
    return false;
}

// Three digits at most keep the number below 1000, so it cannot overflow, and a sign fails as a
// non-digit. 256 is parsed and stored, then refused by the range test.
bool ReadChannel(std::istringstream& in, int* value) {
    std::string word;
    if (!(in >> word) || word.size() > 3) return false;
    int number = 0;
    for (const char c : word) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    *value = number;
    return number <= 255;
}

}  // namespace

std::string FormatGimpPalette(const uint8_t* palette) {
    std::string text = "GIMP Palette\nName: pALISTO\nColumns: 16\n#\n";
    char line[64];
    for (int i = 0; i < Entries; ++i) {
        std::snprintf(line, sizeof line, "%3d %3d %3d\t", palette[3 * i], palette[3 * i + 1],
                      palette[3 * i + 2]);
        text += line + EntryName(i) + "\n";
    }
    return text;
}

bool ParseGimpPalette(const std::string& text, const std::string& file, uint8_t* palette,
                      std::string* reason, int32_t* entryCount) {
    // Cleared before any check, so a refused text also overwrites the caller's palette.
    std::memset(palette, 0, 3 * Entries);
    const char* const ByteOrderMark = "\xef\xbb\xbf";
    std::istringstream lines(text.rfind(ByteOrderMark, 0) == 0 ? text.substr(3) : text);
    std::string line;
    int lineNumber = 0;
    int entries = 0;
    bool header = false;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!header) {
            if (line != "GIMP Palette") return Fail(reason, file, "not a GIMP palette (its first line is not \"GIMP Palette\")");
            header = true;
            continue;
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.rfind("Name:", 0) == 0 ||
            line.rfind("Columns:", 0) == 0) {
            continue;
        }
        // Only three words are taken from the line; the name after them may be anything or absent.
        std::istringstream in(line);
        int red, green, blue;
        if (!ReadChannel(in, &red) || !ReadChannel(in, &green) || !ReadChannel(in, &blue)) {
            return Fail(reason, file, "line " + std::to_string(lineNumber) +
                                          " is not an entry of red, green and blue from 0 to 255");
        }
        // Tested before the write: entry 255 fills bytes 765 to 767, and one more would pass the
        // end of palette.
        if (entries == Entries) return Fail(reason, file, "more than 256 colours");
        palette[3 * entries] = static_cast<uint8_t>(red);
        palette[3 * entries + 1] = static_cast<uint8_t>(green);
        palette[3 * entries + 2] = static_cast<uint8_t>(blue);
        ++entries;
    }
    if (!header) return Fail(reason, file, "not a GIMP palette (the file is empty)");
    if (entries == 0) return Fail(reason, file, "the palette has no colours");
    if (entryCount != nullptr) *entryCount = entries;
    return true;
}
