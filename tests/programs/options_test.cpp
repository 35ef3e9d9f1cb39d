// The programs' command line, read before any window opens.

#include "programs/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds tables of command lines to ParseOptions and compares the action, the filled record or the
// exact error text, then checks what UsageText prints for each program. Parse supplies the program
// name that a real argument list starts with, so the tables hold only what a user would type. Each
// row names its ProgramDescription, because the two programs accept different options. The rows
// are independent: a new record and error string are made for each one.
OptionsAction Parse(std::vector<const char*> arguments, const ProgramDescription& program,
                    ProgramOptions* options, std::string* error) {
    // The vector is a copy, so the table row stays unchanged. Two arguments such as --scale 8 give
    // a count of 3. No null pointer follows the last argument, so ParseOptions has to stop by the
    // count.
    arguments.insert(arguments.begin(), "demo");
    return ParseOptions(static_cast<int>(arguments.size()), arguments.data(), program, options,
                        error);
}

// Checks every field on each row, including those the arguments do not touch, so an option that
// disturbs another setting is caught. The empty command line pins the defaults: no data directory,
// scale 1, vertical sync on and 0 timed frames. With --scale auto the scale stays 1 and only
// scaleToFit changes.
TEST(OptionsTest, AcceptedCommandLinesFillTheRecord) {
    const struct {
        std::vector<const char*> arguments;
        const ProgramDescription& program;
        OptionsAction action;
        std::string dataDirectory;
        int32_t scale;
        bool scaleToFit;
        bool window;
        bool verticalSync;
        int64_t timedFrames;
        // The default lets rows that do not use --integer leave out this last value. A field added
        // after it needs a default as well, or existing rows would silently give it zero.
        bool wholeFactor = false;
    } cases[] = {
        {{}, GdiProgram, OptionsAction::Run, "", 1, false, false, true, 0},
        {{"--data", "d ir"}, GdiProgram, OptionsAction::Run, "d ir", 1, false, false,
         true, 0},
        {{"--data=x", "--scale", "8", "--no-vsync"}, GdiProgram, OptionsAction::Run,
         "x", 8, false, false, false, 0},
        {{"--scale=auto"}, GdiProgram, OptionsAction::Run, "", 1, true, false, true, 0},
        // The last scale given wins.
        {{"--scale", "auto", "--scale", "3"}, GdiProgram, OptionsAction::Run, "", 3,
         false, false, true, 0},
        {{"--timedemo", "1000000"}, GdiProgram, OptionsAction::Run, "", 1, false,
         false, true, 1000000},
        {{"--window", "--scale", "2"}, DirectDrawProgram, OptionsAction::Run, "", 2, false,
         true, true, 0},
        {{"--window"}, DirectDrawProgram, OptionsAction::Run, "", 1, false, true, true, 0},
        {{"--integer"}, GdiProgram, OptionsAction::Run, "", 1, false, false, true, 0, true},
        {{"--integer", "--window"}, DirectDrawProgram, OptionsAction::Run, "", 1, false, true,
         true, 0, true},
        // Help and the version win over anything after them, even a bad option.
        {{"-h", "--bogus"}, GdiProgram, OptionsAction::Help, "", 1, false, false, true,
         0},
        {{"--no-vsync", "--help"}, DirectDrawProgram, OptionsAction::Help, "", 1, false,
         false, false, 0},
        {{"--version"}, DirectDrawProgram, OptionsAction::Version, "", 1, false, false, true,
         0},
    };
    for (const auto& c : cases) {
        // The first argument labels the row in failures; the empty command line has none to index.
        const std::string named = c.arguments.empty() ? "(none)" : c.arguments[0];
        // A new record for each row keeps one row's settings from passing as the next row's
        // defaults.
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.arguments, c.program, &options, &error), c.action) << named << error;
        EXPECT_EQ(options.dataDirectory, c.dataDirectory) << named;
        EXPECT_EQ(options.scale, c.scale) << named;
        EXPECT_EQ(options.scaleToFit, c.scaleToFit) << named;
        EXPECT_EQ(options.window, c.window) << named;
        EXPECT_EQ(options.verticalSync, c.verticalSync) << named;
        EXPECT_EQ(options.timedFrames, c.timedFrames) << named;
        EXPECT_EQ(options.wholeFactor, c.wholeFactor) << named;
    }
}

// The numeric rows sit just outside the limits: 0 and 9 for a scale of 1 to 8, 0 and 1000001 for a
// frame count of 1 to 1000000. The 23-digit count does not fit in 64 bits and must be refused, not
// wrapped into range. Trailing text, as in 2x, spoils the whole number. A missing scale value is
// reported as the bare word nothing, while given values are quoted.
TEST(OptionsTest, RefusedCommandLinesSayWhatIsWrong) {
    const struct {
        std::vector<const char*> arguments;
        const ProgramDescription& program;
        const char* error;
    } cases[] = {
        {{"--fast"}, GdiProgram, "unknown option \"--fast\""},
        {{"data"}, GdiProgram, "unexpected argument \"data\""},
        {{"--window"}, GdiProgram, "unknown option \"--window\""},
        {{"--data"}, GdiProgram, "--data needs a directory"},
        {{"--data="}, GdiProgram, "--data needs a directory"},
        {{"--scale", "0"}, GdiProgram, "--scale takes 1 to 8 or auto, not \"0\""},
        {{"--scale", "9"}, GdiProgram, "--scale takes 1 to 8 or auto, not \"9\""},
        {{"--scale", "2x"}, GdiProgram, "--scale takes 1 to 8 or auto, not \"2x\""},
        {{"--scale"}, GdiProgram, "--scale takes 1 to 8 or auto, not nothing"},
        {{"--scalex"}, GdiProgram, "unknown option \"--scalex\""},
        {{"--scale", "2"}, DirectDrawProgram,
         "--scale needs --window (the full screen scales by itself)"},
        {{"--timedemo", "0"}, GdiProgram,
         "--timedemo takes a number of frames from 1 to 1000000, not \"0\""},
        {{"--timedemo", "1000001"}, GdiProgram,
         "--timedemo takes a number of frames from 1 to 1000000, not \"1000001\""},
        {{"--timedemo", "-5"}, GdiProgram,
         "--timedemo takes a number of frames from 1 to 1000000, not \"-5\""},
        {{"--timedemo", "99999999999999999999999"}, GdiProgram,
         "--timedemo takes a number of frames from 1 to 1000000, not \"99999999999999999999999\""},
    };
    for (const auto& c : cases) {
        ProgramOptions options;
        std::string error;
        // Indexing the first argument for the label needs every row here to have at least one. The
        // record is not checked, since these rows promise only the action and the message.
        EXPECT_EQ(Parse(c.arguments, c.program, &options, &error), OptionsAction::Error)
            << c.arguments[0];
        EXPECT_EQ(error, c.error);
    }
}

// Looks for words rather than whole lines, so the layout of the help may change while each option,
// key and listed data file stays mentioned. The --window option must appear only for the program
// that accepts it, matching the parser's refusal of it for GdiProgram.
TEST(OptionsTest, UsageNamesEachProgramsOptionsTheKeysAndTheDataFiles) {
    const std::string windowed = UsageText(GdiProgram);
    const std::string fullScreen = UsageText(DirectDrawProgram);
    for (const std::string* usage : {&windowed, &fullScreen}) {
        for (const char* word : {"--data DIR", "--scale N|auto", "--integer", "--no-vsync",
                                 "--timedemo N", "--help", "--version", "F12", "F5", "ESC",
                                 "map.bin", "rimbo.bin", "demo-assets make DIR"}) {
            EXPECT_NE(usage->find(word), std::string::npos) << word << " in\n" << *usage;
        }
    }
    EXPECT_EQ(windowed.find("--window"), std::string::npos);
    EXPECT_NE(fullScreen.find("--window"), std::string::npos);
}

// The name, the frame's size and the title come from each program's entry of
// the table, width before height.
TEST(OptionsTest, UsageDescribesEachProgramFromItsTableEntry) {
    const struct {
        const ProgramDescription& program;
        // The first string must open the text; the others may stand anywhere in it.
        std::vector<std::string> lines;
    } cases[] = {
        {GdiProgram,
         {"usage: demo-gdi [options]\n"
          "Runs the pALISTO scene in a window of 480 x 272 with 256 colours.\n",
          "  F12              save the frame shown as pALISTO-0001.png, ... in the directory\n"}},
        {DirectDrawProgram,
         {"usage: demo-ddraw [options]\n"
          "Runs the pALISTO scene full screen at 640 x 480 with 256 colours.\n",
          "  --window         run in a window of 640 x 480 times the scale\n",
          "  F12              save the frame shown as pALISTO-0001.png, ... in the directory\n"}},
    };
    for (const auto& c : cases) {
        const std::string usage = UsageText(c.program);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test: the result is 0 on a match and npos otherwise.
        EXPECT_EQ(usage.rfind(c.lines[0], 0), 0u) << usage;
        for (const std::string& line : c.lines) {
            EXPECT_NE(usage.find(line), std::string::npos) << line << " in\n" << usage;
        }
    }
}

}  // namespace
