#include "assets/byte_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tests/assets/asset_test_support.h"

namespace {

using ByteReaderTest = AssetFileTest;

TEST(ByteReaderFields, ReadsLittleEndianAndStopsAtTheEnd) {
    const Bytes bytes{0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x78, 0x56,
                      0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x9A};
    std::string reason;
    ByteReader reader = MemoryReader(bytes.data(), bytes.size(), &reason);
    EXPECT_EQ(ReadU16(&reader), 0x1234);
    EXPECT_EQ(ReadI16(&reader), -1);
    EXPECT_EQ(ReadI16(&reader), -32768);
    EXPECT_EQ(ReadU32(&reader), 0x12345678u);
    EXPECT_EQ(ReadI32(&reader), -2);
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(reader.position, 14);

    // One byte left: a 4-byte field fails, and so does everything after it,
    // even a read that would fit; the first reason stays.
    EXPECT_EQ(ReadU32(&reader), 0u);
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reason, "file ends after 15 of 18 bytes");
    EXPECT_EQ(ReadU8(&reader), 0);
    EXPECT_FALSE(Announce(&reader, 1));
    EXPECT_EQ(reason, "file ends after 15 of 18 bytes");
    EXPECT_EQ(reader.position, 14);
}

TEST(ByteReaderFields, AnnounceSkipAndAllocate) {
    const Bytes bytes = MarkedBytes(0, 10);
    std::string reason;
    ByteReader reader = MemoryReader(bytes.data(), bytes.size(), &reason);
    EXPECT_TRUE(Announce(&reader, 10));
    EXPECT_TRUE(SkipTo(&reader, 7));
    EXPECT_EQ(ReadU8(&reader), MarkOfOffset(7));
    EXPECT_FALSE(SkipTo(&reader, 3));
    EXPECT_EQ(reason, "cannot move back from offset 8 to 3");

    reader = MemoryReader(bytes.data(), bytes.size(), &reason);
    EXPECT_FALSE(Announce(&reader, int64_t{1} << 40));
    EXPECT_EQ(reason, "file ends after 10 of 1099511627776 bytes");

    // A block that cannot exist is no reason of the file's: the program ends.
    reader = MemoryReader(bytes.data(), bytes.size(), &reason);
    EXPECT_EXIT(AllocateBlock(&reader, -1), testing::ExitedWithCode(1), "^out of memory\n$");
    // Nothing is allocated for a reader that has already failed.
    EXPECT_FALSE(Announce(&reader, 11));
    EXPECT_EQ(AllocateBlock(&reader, 1), nullptr);
}

TEST_F(ByteReaderTest, FileAndMemoryReadTheSameBytes) {
    const Bytes bytes = MarkedBytes(0, 5000);
    const std::string path = Write("bytes.bin", bytes);
    const int openBefore = OpenFileCount();
    std::string reason;
    ByteReader file;
    ASSERT_TRUE(OpenFileReader(&file, path.c_str(), &reason)) << reason;
    EXPECT_EQ(file.size, 5000);
    ByteReader memory = MemoryReader(bytes.data(), bytes.size(), nullptr);
    for (ByteReader* reader : {&file, &memory}) {
        Bytes head(3);
        ASSERT_TRUE(ReadBytes(reader, head.data(), 3));
        EXPECT_EQ(head, Bytes(bytes.begin(), bytes.begin() + 3));
        EXPECT_EQ(ReadU16(reader), bytes[3] | (bytes[4] << 8));
        ASSERT_TRUE(SkipTo(reader, 4998));
        EXPECT_EQ(ReadU16(reader), bytes[4998] | (bytes[4999] << 8));
        EXPECT_FALSE(ReadBytes(reader, head.data(), 1));
    }
    EXPECT_EQ(reason, "file ends after 5000 of 5001 bytes");
    CloseReader(&file);
    EXPECT_EQ(OpenFileCount(), openBefore);
}

// A file that shrinks between measuring and reading is still caught, by what
// the read actually got.
TEST_F(ByteReaderTest, FileShortenedAfterOpening) {
    const std::string path = Write("shrinks.bin", MarkedBytes(0, 100000));
    std::string reason;
    ByteReader reader;
    ASSERT_TRUE(OpenFileReader(&reader, path.c_str(), &reason)) << reason;
    ASSERT_TRUE(Announce(&reader, 100000));
    std::filesystem::resize_file(path, 60000);
    Bytes buffer(100000);
    EXPECT_FALSE(ReadBytes(&reader, buffer.data(), 100000));
    EXPECT_EQ(reason, "file ends after 60000 of 100000 bytes");
    CloseReader(&reader);
}

// Each reader explains a file it cannot open and leaves nothing open.
TEST_F(ByteReaderTest, FilesThatCannotBeOpened) {
    Write("plain.bin", Bytes{1, 2, 3});
    std::filesystem::create_directory(PathOf("folder.bin"));
    // Opening a FIFO for reading waits for a writer: a reader that opens before
    // it looks would hang here, not fail.
    ASSERT_EQ(mkfifo(PathOf("pipe.bin").c_str(), 0600), 0);
    const std::string missingHere =
        "no such file in " + directory.string() + " (make one with: demo-assets make DIR)";
    struct OpenCase {
        std::string name;
        std::string expected;
    };
    const std::vector<OpenCase> cases{
        {PathOf("missing.bin"), missingHere},
        {PathOf("missing_folder/missing.bin"),
         "no such file in " + PathOf("missing_folder") + " (make one with: demo-assets make DIR)"},
        {PathOf("folder.bin"), "is a directory"},
        {PathOf("plain.bin/inner.bin"), "cannot be read: Not a directory"},
        {"/dev/null", "is not a regular file"},
        {PathOf("pipe.bin"), "is not a regular file"},
    };
    for (const ReaderUnderTest& reader : AllReaders()) {
        for (const OpenCase& openCase : cases) {
            SCOPED_TRACE(openCase.name);
            const int openBefore = OpenFileCount();
            std::string reason;
            EXPECT_FALSE(reader.load(openCase.name.c_str(), &reason)) << reader.name;
            EXPECT_EQ(reason, openCase.expected) << reader.name;
            EXPECT_EQ(OpenFileCount(), openBefore) << reader.name;
        }
    }
}

// A bare name is looked for in the current directory, and the message names it.
TEST_F(ByteReaderTest, MissingBareNameNamesTheCurrentDirectory) {
    const char* const name = "byte_reader_test_no_such_map.bin";
    ASSERT_FALSE(std::filesystem::exists(name));
    std::string reason;
    EXPECT_EQ(LoadTileMap(name, &reason), nullptr);
    EXPECT_EQ(reason, "no such file in " + std::filesystem::current_path().string() +
                          " (make one with: demo-assets make DIR)");
}

TEST_F(ByteReaderTest, UnreadableFile) {
    const std::string path = Write("locked.bin", BuildPalette());
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    if (access(path.c_str(), R_OK) == 0) {
        GTEST_SKIP() << "running with the right to read any file (root)";
    }
    std::string reason;
    EXPECT_EQ(LoadPalette(path.c_str(), &reason), nullptr);
    EXPECT_EQ(reason, "cannot be read: Permission denied");
}

}  // namespace
