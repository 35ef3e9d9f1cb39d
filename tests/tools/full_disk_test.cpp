// What demo-assets leaves on a disk that fills while it writes: every file is
// whole or absent, and an earlier file of the same name is kept byte for byte.
// The disk is a small tmpfs, which only root can mount.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/tool_test_support.h"

namespace {

using tool_test::Lines;
using tool_test::ReadBytes;
using tool_test::RunTool;
using tool_test::ToolRun;
using tool_test::WriteBytes;

// Every file in directory, with its bytes, temporaries included.
std::map<std::string, std::vector<uint8_t>> Contents(const std::string& directory) {
    std::map<std::string, std::vector<uint8_t>> files;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return files;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") files[name] = ReadBytes(directory + "/" + name);
    }
    closedir(listing);
    return files;
}

// The default set takes 160 KiB of tmpfs pages: one set fits, two do not.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        if (mount("tmpfs", disk.path.c_str(), "tmpfs", 0, "size=200k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        }
        mounted = true;
    }
    void TearDown() override {
        if (mounted) {
            EXPECT_EQ(umount(disk.path.c_str()), 0) << std::strerror(errno);
        }
    }
    // The one line of a failed run, which must give the disk's reason.
    static void ExpectFullDiskLine(const ToolRun& run) {
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = Lines(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_EQ(lines[0].rfind("demo-assets: cannot write \"", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find("\": No space left on device"), std::string::npos) << lines[0];
    }

    Scratch disk;
    bool mounted = false;
};

TEST_F(FullDiskTest, MakeLeavesNoPartOfASetAndKeepsTheEarlierOne) {
    const std::string set = disk / "set";
    ASSERT_EQ(RunTool("make " + set).status, 0);
    std::vector<uint8_t> edited = ReadBytes(set + "/map.bin");
    edited[20] ^= 1;
    WriteBytes(set + "/map.bin", edited);
    const auto before = Contents(set);
    ASSERT_EQ(before.size(), 7u);

    // A second set cannot fit beside the first.
    ExpectFullDiskLine(RunTool("make --force " + set));
    EXPECT_EQ(Contents(set), before);

    // Nor can a new set in the room the first one leaves.
    const std::string fresh = disk / "fresh";
    ExpectFullDiskLine(RunTool("make " + fresh));
    EXPECT_TRUE(Contents(fresh).empty());
    EXPECT_EQ(Contents(set), before);
}

TEST_F(FullDiskTest, RenderLeavesNoPartOfAnImageAndKeepsTheEarlierOne) {
    Scratch data;
    ASSERT_EQ(RunTool("make " + data.path).status, 0);
    const std::vector<uint8_t> earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    // The disk refuses at two points. A 1600 × 1200 frame is some 1.9 MB as a
    // BMP and 100 KB as an indexed PNG or as the first frame of a GIF, each
    // started with less room than that: a write fails part way (and giflib
    // goes on writing after the refusal). A 16 × 16 frame on a disk filled to
    // its last page fits in the stream's buffer: the refusal comes with the
    // flush. Either way the line is the disk's reason.
    const struct {
        const char* size;
        size_t fillerBytes;  // written until the disk refuses when larger than it
    } disks[] = {{"1600x1200", 150 * 1024}, {"16x16", 400 * 1024}};
    for (const auto& d : disks) {
        SCOPED_TRACE(d.size);
        std::FILE* filler = std::fopen((disk / "filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::vector<uint8_t> block(1024, 1);
        for (size_t written = 0; written < d.fillerBytes; written += block.size())
            if (std::fwrite(block.data(), 1, block.size(), filler) != block.size()) break;
        std::fclose(filler);
        for (const char* name : {"frame.png", "frame.bmp", "frame.gif"}) {
            SCOPED_TRACE(name);
            WriteBytes(disk / name, earlier);
            const auto before = Contents(disk.path);
            const std::string frames = std::string(name) == "frame.gif" ? " --frames 1-3" : "";
            ExpectFullDiskLine(RunTool("render " + data.path + " " + (disk / name) + " --size " +
                                       d.size + frames));
            EXPECT_EQ(Contents(disk.path), before);
        }
    }
}

}  // namespace
