// The Windows release as scripts/windows_release.sh packs the test build's
// 64-bit tree: the zip holds the three programs stripped, the default data
// set and how to start; under Wine each .exe shows the system its DPI-aware
// manifest and its icon, and the tool from the zip accepts the data beside it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_files.h"
#include "tests/windows/wine_session.h"

namespace {

namespace fs = std::filesystem;

// Packs and unpacks the release once for the whole suite, then each test looks at that one
// unpacked folder from a different side. The suite's setup leaves the zip's path and the folder in
// static members, which the tests only read. Checks of the files' bytes run natively, while the
// manifest, icon and data checks start programs under Wine. Tests that need more files put them
// beside the unpacked folder, not in it, so its listing stays as packed.
constexpr Milliseconds PackLimit(120000);
constexpr Milliseconds WineLimit(240000);  // the first run in a fresh prefix sets it up
// The resource test passes these names to the probe in this order and finds each program's output
// by its index here.
const char* const Programs[] = {"demo-gdi.exe", "demo-ddraw.exe", "demo-assets.exe"};

// A PE file's COFF symbol table: its offset and count, both 0 once stripped.
bool SymbolTable(const fs::path& path, uint32_t* offset, uint32_t* count) {
    const std::string bytes = ReadFile(path);
    // The DOS header is 0x40 bytes long and its last four, at 0x3C, hold the offset of the PE
    // signature. On a false return the caller's offset and count are left as they were.
    if (bytes.size() < 0x40) return false;
    uint32_t pe = 0;
    std::memcpy(&pe, bytes.data() + 0x3C, 4);  // little-endian on both sides
    // 24 bytes are the 4 of the signature and the 20 of the COFF header, so both reads below stay
    // inside the file. Widening pe first keeps a huge offset from wrapping in 32 bits.
    if (size_t{pe} + 24 > bytes.size() || std::memcmp(bytes.data() + pe, "PE\0\0", 4) != 0)
        return false;
    // Within the COFF header the symbol table's offset is at byte 8 and the symbol count at byte
    // 12; the 4 skips the signature.
    std::memcpy(offset, bytes.data() + pe + 4 + 8, 4);
    std::memcpy(count, bytes.data() + pe + 4 + 12, 4);
    return true;
}

class WineReleaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch.emplace("demo-wine-release");
        root = scratch->path;
        const CommandResult packed =
            RunCommand({"sh", DEMO_SOURCE_DIR "/scripts/windows_release.sh", DEMO_WINDOWS_TREE,
                        "x86_64-w64-mingw32", DEMO_ASSETS_PATH},
                       ChildEnvironment({}, {}), PackLimit);
        ASSERT_TRUE(packed.finished && packed.exitCode == 0) << packed.output << packed.errors;
        // The script's first output line is taken as the zip's path; without a line end the whole
        // output is.
        zip = packed.output.substr(0, packed.output.find('\n'));
        ASSERT_TRUE(fs::exists(zip)) << zip;
        const CommandResult unpacked = RunCommand({"cmake", "-E", "tar", "xf", zip},
                                                  ChildEnvironment({}, {}), PackLimit, root);
        ASSERT_TRUE(unpacked.finished && unpacked.exitCode == 0);
        // The last entry wins, so root must hold nothing but the zip's folder at this point. Tests
        // later add linux-data and empty-tree there, which is why the folder is looked up once,
        // here.
        for (const fs::directory_entry& entry : fs::directory_iterator(root)) folder = entry.path();
    }
    static void TearDownTestSuite() {
        EndWine();
        scratch.reset();
    }
    // Static because each test runs on a fresh fixture object; optional so that the folder is made
    // in the setup and released in the teardown, after Wine has ended.
    static std::optional<Scratch> scratch;
    static fs::path root;    // the scratch folder, where the zip is unpacked
    static std::string zip;
    static fs::path folder;  // the zip's one folder
};
std::optional<Scratch> WineReleaseTest::scratch;
fs::path WineReleaseTest::root;
std::string WineReleaseTest::zip;
fs::path WineReleaseTest::folder;

TEST_F(WineReleaseTest, ZipHoldsTheProgramsStrippedTheDataSetAndHowToStart) {
    EXPECT_EQ(fs::path(zip).filename().string(), folder.filename().string() + ".zip");
    EXPECT_EQ(folder.filename().string().rfind("pALISTO-", 0), 0u) << folder;
    std::set<std::string> found;
    // Directories are listed too, hence the plain "data" among the expected names. Comparing whole
    // sets makes a surplus file fail as well as a missing one.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        found.insert(fs::relative(entry.path(), folder).generic_string());
    const std::set<std::string> expected{
        "demo-gdi.exe", "demo-ddraw.exe", "demo-assets.exe", "README.txt", "data",
        "data/palette.bin", "data/tile.bin", "data/map.bin", "data/veltor.bmp", "data/korea.bmp",
        "data/rimbo.bin", "data/.made-by-demo-assets"};
    EXPECT_EQ(found, expected);

    for (const char* program : Programs) {
        SCOPED_TRACE(program);
        // Starting at 1 means a 0 below must have been read from the file.
        uint32_t offset = 1;
        uint32_t count = 1;
        ASSERT_TRUE(SymbolTable(folder / program, &offset, &count)) << "not a PE file";
        EXPECT_EQ(offset, 0u);
        EXPECT_EQ(count, 0u) << "not stripped";
        ASSERT_TRUE(SymbolTable(fs::path(DEMO_WINDOWS_TREE) / program, &offset, &count));
        EXPECT_GT(count, 0u) << "the build's own .exe has symbols: the check above can fail";
    }

    // The data set is the Linux tool's, byte for byte.
    const CommandResult made =
        RunCommand({DEMO_ASSETS_PATH, "make", (root / "linux-data").string()},
                   ChildEnvironment({}, {}), PackLimit);
    ASSERT_TRUE(made.finished && made.exitCode == 0);
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "linux-data")) {
        SCOPED_TRACE(entry.path().filename().string());
        // Compared inside EXPECT_TRUE so that a mismatch does not print the binary contents.
        EXPECT_TRUE(ReadFile(folder / "data" / entry.path().filename()) == ReadFile(entry.path()));
    }

    const std::string readme = ReadFile(folder / "README.txt");
    // Stops at each LF and looks one byte back: in "a\r\nb\r\n" the LFs are at 2 and 5, the CRs at
    // 1 and 4. The test at > 0 covers a file that begins with LF.
    for (size_t at = readme.find('\n'); at != std::string::npos; at = readme.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "a line of README.txt ends without CR";
    EXPECT_EQ(readme.find('@'), std::string::npos) << "a placeholder is left";
    // Takes the five characters after the prefix of the folder's name, positions 8 to 12.
    EXPECT_NE(readme.find(folder.filename().string().substr(std::strlen("pALISTO-"), 5)),
              std::string::npos)
        << "README.txt does not name the version";
    for (const char* named : {"demo-gdi.exe", "demo-ddraw.exe", "demo-assets.exe", "cd data"})
        EXPECT_NE(readme.find(named), std::string::npos) << named;
}

TEST_F(WineReleaseTest, EachProgramCarriesADpiAwareManifestAndTheIcon) {
    std::vector<std::string> arguments{"wine", DEMO_RESOURCES_PROBE};
    for (const char* program : Programs) arguments.push_back(WindowsPath(folder / program));
    const CommandResult probed = RunCommand(arguments, WineEnvironment({}), WineLimit);
    ASSERT_TRUE(probed.finished) << "wine did not end";
    ASSERT_EQ(probed.exitCode, 0) << probed.output;
    std::vector<std::string> lines = WindowsLines(probed.output);
    // The probe prints path, manifest and icon for each program, nine lines in all. A program it
    // cannot load gives only two, so this stops the test before the indexes below go astray.
    ASSERT_EQ(lines.size(), 3 * std::size(Programs)) << probed.output;
    for (size_t p = 0; p < std::size(Programs); ++p) {
        SCOPED_TRACE(Programs[p]);
        EXPECT_EQ(lines[3 * p], WindowsPath(folder / Programs[p]));
        EXPECT_NE(lines[3 * p + 1].find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                                        "WindowsSettings\">true</dpiAware>"),
                  std::string::npos)
            << lines[3 * p + 1];
        EXPECT_EQ(lines[3 * p + 2], "icon: 6 images, 32x32 picked as 32x32");
    }
}

TEST_F(WineReleaseTest, ToolFromTheZipAcceptsTheDataBesideIt) {
    // Both names are relative and resolve because the command runs in the unpacked folder.
    const CommandResult checked = RunCommand({"wine", "demo-assets.exe", "check", "data"},
                                             WineEnvironment({}), WineLimit, folder);
    ASSERT_TRUE(checked.finished) << "wine did not end";
    EXPECT_EQ(checked.exitCode, 0) << checked.output;
    EXPECT_EQ(WindowsLines(checked.output).size(), 6u) << checked.output;
}

// A tree that is no build is refused with one line, and no zip is made.
TEST_F(WineReleaseTest, TreeWithoutABuildIsRefused) {
    const fs::path empty = root / "empty-tree";
    fs::create_directories(empty);
    const CommandResult refused =
        RunCommand({"sh", DEMO_SOURCE_DIR "/scripts/windows_release.sh", empty.string(),
                    "x86_64-w64-mingw32", DEMO_ASSETS_PATH},
                   ChildEnvironment({}, {}), PackLimit);
    ASSERT_TRUE(refused.finished);
    EXPECT_EQ(refused.exitCode, 1);
    // The streams are joined so that the one line counts whichever of them it is written to.
    const std::string said = refused.output + refused.errors;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(fs::is_empty(empty));
}

}  // namespace
