// The order the programs look for their data set in, over real folders: the
// current directory, data/ beside the program, the installed set.

#include "programs/data_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

class DataSearchTest : public ::testing::Test {
protected:
    // A folder under the root holding the named files (empty ones will do:
    // the search looks at names, the load at contents).
    std::string Folder(const std::string& name, std::initializer_list<const char*> files) {
        const std::string folder = root + "/" + name;
        fs::create_directories(folder);
        for (const char* file : files) std::ofstream(folder + "/" + file).put('x');
        return folder;
    }

    Scratch scratch{"demo-data-search"};
    const std::string root = scratch.path;
};

TEST_F(DataSearchTest, TheFirstPlaceHoldingTheSetIsTakenElseTheCurrentDirectory) {
    const std::string full = Folder("full", {"veltor.bmp", "korea.bmp", "rimbo.bin",
                                             "palette.bin", "tile.bin", "map.bin"});
    const std::string partial = Folder("partial", {"map.bin"});
    const std::string empty = Folder("empty", {});
    const std::string other = Folder("other", {"notes.txt", "map.bin.old"});
    // A folder named like a data file is not one.
    const std::string named = Folder("named", {});
    fs::create_directories(named + "/tile.bin");
    const std::string missing = root + "/missing";
    const struct {
        const char* what;
        DataPlaces places;
        std::string found;
    } cases[] = {
        {"the current directory first", {full, partial, partial}, full},
        {"a partial set in it is the user's", {partial, full, full}, partial},
        {"beside the program next", {empty, full, partial}, full},
        {"only data files count", {other, full, ""}, full},
        {"a folder named like a file does not count", {named, full, ""}, full},
        {"a missing folder is passed over", {empty, missing, full}, full},
        {"the installed set last", {empty, empty, full}, full},
        {"nowhere: the current directory names the missing file", {empty, missing, ""}, empty},
        {"unknown places", {empty, "", ""}, empty},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindDataDirectory(c.places), c.found) << c.what;
    }
}

TEST(DataSearchPathTest, TheProgramsFolderKeepsItsSeparator) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/usr/local/bin/demo-gdi", "/usr/local/bin/"},
        {"C:\\Games\\demo\\demo-gdi.exe", "C:\\Games\\demo\\"},
        {"Z:\\tmp/mixed\\demo-ddraw.exe", "Z:\\tmp/mixed\\"},
        {"/demo-gdi", "/"},
        {"demo-gdi", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

}  // namespace
