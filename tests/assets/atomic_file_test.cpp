// The whole-or-absent writer's own promises: a temporary of its own beside
// the target for each writer, none left behind (neither by an interrupt nor,
// after the next write there, by a writer killed outright), and a new file
// with the permissions the user's umask gives.

#include "assets/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/asset_test_support.h"

namespace {

std::set<std::string> Names(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

class AtomicFileTest : public AssetFileTest {};

// Writers racing for one target each get a temporary of their own beside it;
// the last commit wins and no temporary stays.
TEST_F(AtomicFileTest, EachWriterHasItsOwnTemporaryAndNoneStays) {
    const std::string target = PathOf("frame.png");
    std::vector<std::unique_ptr<AtomicFile>> writers;
    for (int i = 0; i < 50; ++i) {
        writers.push_back(std::make_unique<AtomicFile>());
        std::string reason;
        ASSERT_TRUE(writers.back()->Open(target, &reason)) << reason;
        const std::string byte(1, static_cast<char>('a' + i % 26));
        ASSERT_TRUE(writers.back()->Write(byte.data(), 1, &reason)) << reason;
    }
    const std::set<std::string> temporaries = Names(directory);
    EXPECT_EQ(temporaries.size(), 50u);
    for (const std::string& name : temporaries) {
        // ".frame.png.tmp-PID-" and six letters or digits.
        EXPECT_EQ(name.rfind(".frame.png.tmp-", 0), 0u) << name;
        EXPECT_EQ(name.size() - name.rfind('-'), 7u) << name;
    }
    std::string reason;
    ASSERT_TRUE(writers[7]->Commit(&reason)) << reason;
    ASSERT_TRUE(writers[3]->Commit(&reason)) << reason;
    writers.clear();
    EXPECT_EQ(Names(directory), std::set<std::string>{"frame.png"});
    std::ifstream file(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "d");
}

TEST_F(AtomicFileTest, NewFilesHaveThePermissionsTheUmaskGives) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's file system keeps no umask";
#endif
    const mode_t saved = umask(0);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        umask(mask);
        const std::string target = PathOf("mode-" + std::to_string(mask));
        std::string reason;
        EXPECT_TRUE(WriteWholeFile(target, "x", 1, &reason)) << reason;
        struct stat status {};
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
    umask(saved);
}

// What an interrupt removes: the temporaries still open, not the files
// committed; nothing is held once the writers are done.
TEST_F(AtomicFileTest, AnInterruptRemovesTheOpenTemporariesOnly) {
    std::string reason;
    ASSERT_TRUE(WriteWholeFile(PathOf("kept.png"), "k", 1, &reason)) << reason;
    AtomicFile open;
    ASSERT_TRUE(open.Open(PathOf("open.png"), &reason)) << reason;
    ASSERT_TRUE(open.Write("o", 1, &reason)) << reason;
    AtomicFile finished;
    ASSERT_TRUE(finished.Open(PathOf("finished.png"), &reason)) << reason;
    ASSERT_TRUE(finished.Finish(&reason)) << reason;
    ASSERT_EQ(Names(directory).size(), 3u);
    RemoveHeldPaths();
    EXPECT_EQ(Names(directory), std::set<std::string>{"kept.png"});
}

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// A temporary whose writer is gone (killed beyond catching) goes with the next
// writer in its folder; a live writer's, and names only like a temporary's, stay.
TEST_F(AtomicFileTest, OpenRemovesTheTemporariesOfWritersThatAreGone) {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string alive = std::to_string(getppid());
    const std::vector<std::string> names = {
        ".frame.png.tmp-" + gone + "-a1B2c3",    // gone: removed
        ".other.bmp.tmp-" + gone + "-zzzzzz",    // gone, another target: removed
        ".frame.png.tmp-" + alive + "-a1B2c3",   // alive: kept
        ".frame.png.tmp-" + gone + "-a1B2c",     // five letters: not ours
        "frame.png.tmp-" + gone + "-a1B2c3",     // no leading dot: not ours
        ".frame.png.tmp-" + gone + "x-a1B2c3"};  // not a number: not ours
    for (const std::string& name : names) std::ofstream(PathOf(name)) << "x";
    std::string reason;
    ASSERT_TRUE(WriteWholeFile(PathOf("frame.png"), "f", 1, &reason)) << reason;
    std::set<std::string> expected(names.begin() + 2, names.end());
    expected.insert("frame.png");
    EXPECT_EQ(Names(directory), expected);
}
#endif

}  // namespace
