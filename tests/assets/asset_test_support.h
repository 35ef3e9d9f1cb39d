#pragma once
// What the readers' tests share: a scratch directory per test, a count of the
// open file descriptors, and every reader behind one signature.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "tests/assets/asset_file_builders.h"

// Asked of each descriptor rather than read from /proc, which wasm has not;
// a descriptor left open takes the lowest free number, well below the limit.
inline int OpenFileCount() {
    int count = 0;
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1) ++count;
    }
    return count;
}

// A fresh directory under the system's temporary one, removed after the test.
class AssetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "assets_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    std::string PathOf(const std::string& name) const { return (directory / name).string(); }

    std::string Write(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr) << path;
        if (file != nullptr) {
            if (!bytes.empty()) {
                EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
            }
            std::fclose(file);
        }
        return path;
    }

    std::filesystem::path directory;
};

// A reader run to its end: true when it yielded a record (released again).
struct ReaderUnderTest {
    const char* name;
    bool (*load)(const char* fileName, std::string* reason);
    bool (*decode)(const uint8_t* bytes, size_t size, std::string* reason);
};

inline const std::vector<ReaderUnderTest>& AllReaders() {
    static const std::vector<ReaderUnderTest> readers{
        {"LoadBitmap8",
         [](const char* name, std::string* reason) {
             Bitmap8* record = LoadBitmap8(name, reason);
             ReleaseBitmap8(record);
             return record != nullptr;
         },
         [](const uint8_t* bytes, size_t size, std::string* reason) {
             Bitmap8* record = DecodeBitmap8(bytes, size, reason);
             ReleaseBitmap8(record);
             return record != nullptr;
         }},
        {"LoadTileSet",
         [](const char* name, std::string* reason) {
             TileSet* record = LoadTileSet(name, reason);
             ReleaseTileSet(record);
             return record != nullptr;
         },
         [](const uint8_t* bytes, size_t size, std::string* reason) {
             TileSet* record = DecodeTileSet(bytes, size, reason);
             ReleaseTileSet(record);
             return record != nullptr;
         }},
        {"LoadTileMap",
         [](const char* name, std::string* reason) {
             TileMap* record = LoadTileMap(name, reason);
             ReleaseTileMap(record);
             return record != nullptr;
         },
         [](const uint8_t* bytes, size_t size, std::string* reason) {
             TileMap* record = DecodeTileMap(bytes, size, reason);
             ReleaseTileMap(record);
             return record != nullptr;
         }},
        {"LoadPalette",
         [](const char* name, std::string* reason) {
             uint8_t* record = LoadPalette(name, reason);
             ReleasePalette(record);
             return record != nullptr;
         },
         [](const uint8_t* bytes, size_t size, std::string* reason) {
             uint8_t* record = DecodePalette(bytes, size, reason);
             ReleasePalette(record);
             return record != nullptr;
         }},
        {"LoadAnimationStrip",
         [](const char* name, std::string* reason) {
             AnimationStrip* record = LoadAnimationStrip(name, reason);
             ReleaseAnimationStrip(record);
             return record != nullptr;
         },
         [](const uint8_t* bytes, size_t size, std::string* reason) {
             AnimationStrip* record = DecodeAnimationStrip(bytes, size, reason);
             ReleaseAnimationStrip(record);
             return record != nullptr;
         }},
    };
    return readers;
}

// Loads the file and expects a rejection with exactly `expected`, no file left
// open, and the same verdict from the same bytes in memory.
inline void ExpectRejected(const ReaderUnderTest& reader, const std::string& path,
                           const uint8_t* bytes, size_t size, const std::string& expected) {
    const int openBefore = OpenFileCount();
    std::string reason;
    EXPECT_FALSE(reader.load(path.c_str(), &reason)) << reader.name;
    EXPECT_EQ(reason, expected) << reader.name;
    EXPECT_EQ(OpenFileCount(), openBefore) << reader.name << " left a file open";
    std::string decodeReason;
    EXPECT_FALSE(reader.decode(bytes, size, &decodeReason)) << reader.name;
    EXPECT_EQ(decodeReason, expected) << reader.name << " from memory";
}

inline void ExpectRejected(const ReaderUnderTest& reader, const std::string& path,
                           const Bytes& bytes, const std::string& expected) {
    ExpectRejected(reader, path, bytes.data(), bytes.size(), expected);
}
