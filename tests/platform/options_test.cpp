// The programs' command line, read before any window opens.

#include "platform/sdl/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Passes argument lists to ParseOptions and checks the action, the filled ProgramOptions and the
// error text, then searches the usage text for both program kinds. Parse puts a program name in
// front, because element 0 of a command line is not an option, so the tables list only what
// follows it. It takes the vector by value, which keeps that insertion out of the table row. What
// is accepted depends on ProgramKind: --window exists for FullScreen alone, where --scale is
// refused without it.
OptionsAction Parse(std::vector<const char*> arguments, ProgramKind kind, ProgramOptions* options,
                    std::string* error) {
    arguments.insert(arguments.begin(), "demo");
    return ParseOptions(static_cast<int>(arguments.size()), arguments.data(), kind, options,
                        error);
}

// Each row states all the fields, so it also checks that options not given keep their defaults:
// scale 1, vertical sync on, no timed frames. A value may follow as the next argument or after an
// equals sign.
TEST(OptionsTest, AcceptedCommandLinesFillTheRecord) {
    const struct {
        std::vector<const char*> arguments;
        ProgramKind kind;
        OptionsAction action;
        // Taken whole, as the row with a space in the directory name shows.
        std::string dataDirectory;
        int32_t scale;
        // Set by --scale auto, which leaves scale at 1. A later number clears it again: auto
        // followed by 3 ends as false and 3.
        bool scaleToFit;
        bool window;
        bool verticalSync;
        // 0 means that no timed run was asked for. It cannot clash with a given value, since
        // --timedemo takes 1 to 1000000.
        int64_t timedFrames;
    } cases[] = {
        {{}, ProgramKind::Windowed, OptionsAction::Run, "", 1, false, false, true, 0},
        {{"--data", "d ir"}, ProgramKind::Windowed, OptionsAction::Run, "d ir", 1, false, false,
         true, 0},
        {{"--data=x", "--scale", "8", "--no-vsync"}, ProgramKind::Windowed, OptionsAction::Run,
         "x", 8, false, false, false, 0},
        {{"--scale=auto"}, ProgramKind::Windowed, OptionsAction::Run, "", 1, true, false, true, 0},
        // The last scale given wins.
        {{"--scale", "auto", "--scale", "3"}, ProgramKind::Windowed, OptionsAction::Run, "", 3,
         false, false, true, 0},
        {{"--timedemo", "1000000"}, ProgramKind::Windowed, OptionsAction::Run, "", 1, false,
         false, true, 1000000},
        {{"--window", "--scale", "2"}, ProgramKind::FullScreen, OptionsAction::Run, "", 2, false,
         true, true, 0},
        {{"--window"}, ProgramKind::FullScreen, OptionsAction::Run, "", 1, false, true, true, 0},
        // Help and the version win over anything after them, even a bad option.
        {{"-h", "--bogus"}, ProgramKind::Windowed, OptionsAction::Help, "", 1, false, false, true,
         0},
        {{"--no-vsync", "--help"}, ProgramKind::FullScreen, OptionsAction::Help, "", 1, false,
         false, false, 0},
        {{"--version"}, ProgramKind::FullScreen, OptionsAction::Version, "", 1, false, false, true,
         0},
    };
    for (const auto& c : cases) {
        // The first row has no arguments, so element 0 may be read only after this check.
        const std::string named = c.arguments.empty() ? "(none)" : c.arguments[0];
        // New for each row, so the values of one command line cannot pass for the defaults of the
        // next.
        ProgramOptions options;
        std::string error;
        EXPECT_EQ(Parse(c.arguments, c.kind, &options, &error), c.action) << named << error;
        EXPECT_EQ(options.dataDirectory, c.dataDirectory) << named;
        EXPECT_EQ(options.scale, c.scale) << named;
        EXPECT_EQ(options.scaleToFit, c.scaleToFit) << named;
        EXPECT_EQ(options.window, c.window) << named;
        EXPECT_EQ(options.verticalSync, c.verticalSync) << named;
        EXPECT_EQ(options.timedFrames, c.timedFrames) << named;
    }
}

// The numbers probe both sides of each limit: 0 and 9 for 1 to 8, 0 and 1000001 for 1 to 1000000.
// "2x" must not pass as 2, and the 23-digit number, too large for 64 bits, must be refused rather
// than wrapped. "--scalex" shows that a known option's name as a prefix is not enough.
TEST(OptionsTest, RefusedCommandLinesSayWhatIsWrong) {
    const struct {
        std::vector<const char*> arguments;
        ProgramKind kind;
        const char* error;
    } cases[] = {
        {{"--fast"}, ProgramKind::Windowed, "unknown option \"--fast\""},
        {{"data"}, ProgramKind::Windowed, "unexpected argument \"data\""},
        {{"--window"}, ProgramKind::Windowed, "unknown option \"--window\""},
        {{"--data"}, ProgramKind::Windowed, "--data needs a directory"},
        {{"--data="}, ProgramKind::Windowed, "--data needs a directory"},
        {{"--scale", "0"}, ProgramKind::Windowed, "--scale takes 1 to 8 or auto, not \"0\""},
        {{"--scale", "9"}, ProgramKind::Windowed, "--scale takes 1 to 8 or auto, not \"9\""},
        {{"--scale", "2x"}, ProgramKind::Windowed, "--scale takes 1 to 8 or auto, not \"2x\""},
        {{"--scale"}, ProgramKind::Windowed, "--scale takes 1 to 8 or auto, not nothing"},
        {{"--scalex"}, ProgramKind::Windowed, "unknown option \"--scalex\""},
        {{"--scale", "2"}, ProgramKind::FullScreen,
         "--scale needs --window (the full screen scales by itself)"},
        {{"--timedemo", "0"}, ProgramKind::Windowed,
         "--timedemo takes a number of frames from 1 to 1000000, not \"0\""},
        {{"--timedemo", "1000001"}, ProgramKind::Windowed,
         "--timedemo takes a number of frames from 1 to 1000000, not \"1000001\""},
        {{"--timedemo", "-5"}, ProgramKind::Windowed,
         "--timedemo takes a number of frames from 1 to 1000000, not \"-5\""},
        {{"--timedemo", "99999999999999999999999"}, ProgramKind::Windowed,
         "--timedemo takes a number of frames from 1 to 1000000, not \"99999999999999999999999\""},
    };
    for (const auto& c : cases) {
        ProgramOptions options;
        std::string error;
        // Each row here has at least one argument, so element 0 can serve as the label unchecked.
        EXPECT_EQ(Parse(c.arguments, c.kind, &options, &error), OptionsAction::Error)
            << c.arguments[0];
        // The whole text is compared, so rewording a message in the parser means changing its row
        // here.
        EXPECT_EQ(error, c.error);
    }
}

TEST(OptionsTest, UsageNamesEachProgramsOptionsTheKeysAndTheDataFiles) {
    const std::string windowed = UsageText("demo-gdi", ProgramKind::Windowed);
    const std::string fullScreen = UsageText("demo-ddraw", ProgramKind::FullScreen);
    for (const std::string* usage : {&windowed, &fullScreen}) {
        for (const char* word : {"--data DIR", "--scale N|auto", "--no-vsync", "--timedemo N",
                                 "--help", "--version", "F12", "ESC", "map.bin", "rimbo.bin",
                                 "demo-assets make DIR"}) {
            EXPECT_NE(usage->find(word), std::string::npos) << word << " in\n" << *usage;
        }
    }
    // rfind with position 0 can match only at the very start, so this tests for a prefix; a usage
    // text that merely contains the words gives npos.
    EXPECT_EQ(windowed.rfind("usage: demo-gdi", 0), 0u);
    // The usage must agree with the parser, which refuses --window for a windowed program.
    EXPECT_EQ(windowed.find("--window"), std::string::npos);
    EXPECT_NE(fullScreen.find("--window"), std::string::npos);
}

}  // namespace
