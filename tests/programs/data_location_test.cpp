// Where the real program finds its data set, as a user meets it: a copy of
// demo-gdi with or without data/ beside it, started in folders that hold a
// set, part of one or nothing; the same program installed by cmake --install;
// and --data naming something that is not a directory. SDL's dummy driver:
// no window is needed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/data_set_files.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr Milliseconds Limit(60000);  // a bound on hangs, not a speed goal

class DataLocationTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(empty);
        fs::copy(DEMO_DATA_SET, partial);
        fs::remove(partial + "/map.bin");
    }

    // The program alone in folder/, with the default set in folder/data when asked.
    std::string PlaceProgram(const std::string& folder, bool withData) {
        fs::create_directories(root + "/" + folder);
        const std::string program = root + "/" + folder + "/demo-gdi";
        fs::copy_file(DEMO_GDI_PATH, program);
        if (withData) fs::copy(DEMO_DATA_SET, root + "/" + folder + "/data");
        return program;
    }

    // The program in directory with SDL's dummy driver.
    static CommandResult Run(const std::string& program, const std::string& directory,
                             const std::vector<std::string>& arguments) {
        std::vector<std::string> command{program};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunCommand(command, ChildEnvironment({"SDL_VIDEODRIVER"}, {"SDL_VIDEODRIVER=dummy"}),
                          Limit, directory);
    }

    static std::string Missing(const char* file, const std::string& directory) {
        return std::string("demo-gdi: cannot load \"") + file + "\": no such file in " + directory +
               " (make one with: demo-assets make DIR)\n";
    }

    Scratch scratch{"demo-data-location"};
    const std::string root = scratch.path;
    const std::string empty = scratch / "empty";
    const std::string partial = scratch / "partial";
};

TEST_F(DataLocationTest, TheCurrentDirectoryThenDataBesideTheProgram) {
    const std::string alone = PlaceProgram("alone", false);
    const std::string beside = PlaceProgram("beside", true);
    const struct {
        const char* what;
        std::string program;
        std::string directory;
        int status;
        std::string errors;
    } cases[] = {
        {"no set anywhere: the current directory is named", alone, empty, 1,
         Missing("veltor.bmp", empty)},
        {"the set beside the program", beside, empty, 0, ""},
        {"a set in the current directory comes first, even a partial one", beside, partial, 1,
         Missing("map.bin", partial)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult ran = Run(c.program, c.directory, {"--timedemo", "2"});
        ASSERT_TRUE(ran.finished);
        EXPECT_EQ(ran.exitCode, c.status) << ran.errors;
        EXPECT_EQ(ran.errors, c.errors);
        if (c.status == 0) {
            EXPECT_EQ(ran.output.rfind("demo-gdi: ", 0), 0u) << ran.output;
        }
    }
}

TEST_F(DataLocationTest, AnInstalledProgramFindsTheInstalledSet) {
    const std::string prefix = root + "/prefix";
    const CommandResult installed =
        RunCommand({DEMO_CMAKE, "--install", DEMO_BUILD_TREE, "--prefix", prefix},
                   ChildEnvironment({}, {}), Limit);
    ASSERT_TRUE(installed.finished && installed.exitCode == 0)
        << installed.output << installed.errors;
    for (const char* program : {"demo-gdi", "demo-ddraw", "demo-assets"})
        EXPECT_TRUE(fs::is_regular_file(prefix + "/bin/" + program)) << program;
    EXPECT_TRUE(fs::is_regular_file(prefix + "/share/palisto/map.bin"));
    EXPECT_FALSE(fs::exists(prefix + "/share/palisto/.made-by-demo-assets"))
        << "the build's stamp is not part of the set";
    // The six files of the default set and nothing else, whatever else the
    // build's data folder holds (a user's edits, saved frames): each the
    // bytes the installed tool makes.
    const std::string fresh = root + "/fresh";
    const CommandResult made = RunCommand({prefix + "/bin/demo-assets", "make", fresh},
                                          ChildEnvironment({}, {}), Limit);
    ASSERT_TRUE(made.finished && made.exitCode == 0) << made.output + made.errors;
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(prefix + "/share/palisto"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> six(std::begin(DataSetFileNames), std::end(DataSetFileNames));
    std::sort(six.begin(), six.end());
    EXPECT_EQ(names, six) << "the installed data folder";
    for (const char* name : DataSetFileNames)
        EXPECT_TRUE(ReadFile(prefix + "/share/palisto/" + name) == ReadFile(fresh + "/" + name))
            << name << " is not the tool's";

    const CommandResult ran = Run(prefix + "/bin/demo-gdi", empty, {"--timedemo", "2"});
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.exitCode, 0) << ran.errors;
    EXPECT_EQ(ran.errors, "");
    EXPECT_EQ(ran.output.rfind("demo-gdi: ", 0), 0u) << ran.output;
}

TEST_F(DataLocationTest, DataThatIsNotADirectoryIsOneLineAndStatusOne) {
    const std::string fifo = root + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = partial + "/palette.bin";
    for (const std::string& given : {std::string("/etc/passwd"), std::string("/dev/zero"), fifo, file}) {
        const CommandResult ran = Run(DEMO_GDI_PATH, empty, {"--data", given});
        ASSERT_TRUE(ran.finished) << given;
        EXPECT_EQ(ran.exitCode, 1) << given;
        EXPECT_EQ(ran.errors, "demo-gdi: cannot read the data directory \"" + given +
                                  "\": not a directory\n");
    }
}

}  // namespace
