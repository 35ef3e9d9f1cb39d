// Runs with a heap that refuses any block above 1 MiB
// (ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1, set by
// CMake), so a reader's failed allocation can be seen as a clean rejection.
// The test's own large files are therefore written in pieces and mapped, never
// held in one heap block.

#include <sys/mman.h>

#include "tests/assets/asset_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define ASSETS_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ASSETS_TEST_HAS_ASAN 1
#endif
#endif

namespace {

using OutOfMemoryTest = AssetFileTest;

const ReaderUnderTest& ReaderNamed(const std::string& name) {
    for (const ReaderUnderTest& reader : AllReaders()) {
        if (name == reader.name) {
            return reader;
        }
    }
    throw std::runtime_error("no reader " + name);
}

// head followed by tailBytes of 0x11, written 64 KiB at a time.
void WriteLargeFile(const std::string& path, const Bytes& head, int64_t tailBytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(head.data(), 1, head.size(), file), head.size());
    const Bytes piece(65536, 0x11);
    for (int64_t left = tailBytes; left > 0; left -= static_cast<int64_t>(piece.size())) {
        const size_t now =
            left < static_cast<int64_t>(piece.size()) ? static_cast<size_t>(left) : piece.size();
        ASSERT_EQ(std::fwrite(piece.data(), 1, now, file), now);
    }
    std::fclose(file);
}

TEST_F(OutOfMemoryTest, RejectedCleanlyAndNotTriedForFilesTooShort) {
#ifndef ASSETS_TEST_HAS_ASAN
    GTEST_SKIP() << "needs AddressSanitizer's allocation limit";
#endif
    Bytes bitmapHead = BuildBmp({1100, 1, 16});
    PatchU32(bitmapHead, 22, 1000);  // 999 more rows of 1100 bytes follow
    struct Case {
        const char* reader;
        Bytes head;
        int64_t tailBytes;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"LoadBitmap8", bitmapHead, 999 * 1100, "out of memory"},
        {"LoadTileSet", Bytes{10, 10, 2, 0}, int64_t{2} << 20, "out of memory"},
        {"LoadTileMap", Bytes{0x00, 0x04, 0x58, 0x02}, 2 * 1024 * 600, "out of memory"},
        // Headers that announce gigabytes in a 4-byte file are turned down
        // before an allocation is tried; one would end in "out of memory".
        {"LoadTileSet", Bytes{16, 0, 0xFF, 0x7F}, 0, "file ends after 4 of 2147418116 bytes"},
        {"LoadTileMap", Bytes{0xFF, 0x7F, 0xFF, 0x7F}, 0, "file ends after 4 of 2147352582 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::string path = PathOf("big.bin");
        WriteLargeFile(path, c.head, c.tailBytes);
        const size_t size = c.head.size() + static_cast<size_t>(c.tailBytes);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fileno(file), 0);
        std::fclose(file);
        ASSERT_NE(mapped, MAP_FAILED);
        ExpectRejected(ReaderNamed(c.reader), path, static_cast<const uint8_t*>(mapped), size,
                       c.expected);
        munmap(mapped, size);
    }
}

}  // namespace
