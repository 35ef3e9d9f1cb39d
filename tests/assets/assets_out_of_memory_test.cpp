// Runs with a heap that refuses any block above 1 MiB
// (ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=1, set by
// CMake), so that a reader's failed allocation can be seen: it ends the
// program with the out-of-memory line of the program's name and the task in
// force, never a rejection that reads as if the file were bad. The test's own
// large files are therefore written in pieces and mapped, never held in one
// heap block. The sanitizer warns of each refusal on a line of its own before
// the program's line, so the lines are matched at their ends.

#include <sys/mman.h>

#include "base/out_of_memory.h"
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

struct LargeFile {
    const char* reader;
    Bytes head;
    int64_t tailBytes;
};

// The file written and mapped; unmapped again by the caller.
const uint8_t* WriteAndMap(const std::string& path, const LargeFile& large, size_t* size) {
    WriteLargeFile(path, large.head, large.tailBytes);
    *size = large.head.size() + static_cast<size_t>(large.tailBytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    void* mapped = mmap(nullptr, *size, PROT_READ, MAP_PRIVATE, fileno(file), 0);
    std::fclose(file);
    return mapped == MAP_FAILED ? nullptr : static_cast<const uint8_t*>(mapped);
}

TEST_F(OutOfMemoryTest, ABlockTheHeapRefusesEndsTheProgramWithItsNameAndSize) {
#ifndef ASSETS_TEST_HAS_ASAN
    GTEST_SKIP() << "needs AddressSanitizer's allocation limit";
#endif
    Bytes bitmapHead = BuildBmp({1100, 1, 16});
    PatchU32(bitmapHead, 22, 1000);  // 999 more rows of 1100 bytes follow
    const LargeFile cases[] = {
        {"LoadBitmap8", bitmapHead, 999 * 1100},
        {"LoadTileSet", Bytes{10, 10, 2, 0}, int64_t{2} << 20},
        {"LoadTileMap", Bytes{0x00, 0x04, 0x58, 0x02}, 2 * 1024 * 600},
    };
    for (const LargeFile& c : cases) {
        SCOPED_TRACE(c.reader);
        const ReaderUnderTest& reader = ReaderNamed(c.reader);
        const std::string path = PathOf("big.bin");
        size_t size = 0;
        const uint8_t* mapped = WriteAndMap(path, c, &size);
        ASSERT_NE(mapped, nullptr);
        const std::string line =
            "demo-test: out of memory while loading \"big.bin\": no block of [0-9]+ bytes\n$";
        const auto loadNamed = [&] {
            ReportOutOfMemoryAs("demo-test");
            const OutOfMemoryTask task("loading \"big.bin\"");
            std::string reason;
            reader.load(path.c_str(), &reason);
            std::fprintf(stderr, "not stopped: \"%s\"\n", reason.c_str());
            std::exit(0);
        };
        EXPECT_EXIT(loadNamed(), testing::ExitedWithCode(1), line);
        // Without a name or a task, from memory: the bare line and the size.
        EXPECT_EXIT(reader.decode(mapped, size, nullptr), testing::ExitedWithCode(1),
                    "\nout of memory: no block of [0-9]+ bytes\n$");
        munmap(const_cast<uint8_t*>(mapped), size);
    }
}

// Headers that announce gigabytes in a 4-byte file are turned down before an
// allocation is tried; trying it would end the program.
TEST_F(OutOfMemoryTest, NotTriedForFilesTooShort) {
    const struct {
        const char* reader;
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {"LoadTileSet", Bytes{16, 0, 0xFF, 0x7F}, "file ends after 4 of 2147418116 bytes"},
        {"LoadTileMap", Bytes{0xFF, 0x7F, 0xFF, 0x7F}, "file ends after 4 of 2147352582 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reader);
        const std::string path = Write("short.bin", c.bytes);
        ExpectRejected(ReaderNamed(c.reader), path, c.bytes, c.expected);
    }
}

}  // namespace
