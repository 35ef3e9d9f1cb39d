#pragma once
// The command line of both programs, read by every entry point before WinMain
// (which ignores its own). Plain text handling: no system header, no display.

#include <cstdint>
#include <string>

#include "programs/program_table.h"

enum class OptionsAction { Run, Help, Version, Error };

constexpr int64_t MostTimedFrames = 1000000;

struct ProgramOptions {
    std::string dataDirectory;  // empty: the current directory
    int32_t scale = 1;          // 1 .. 8
    bool scaleToFit = false;    // --scale auto
    bool window = false;        // --window (demo-ddraw)
    // --integer: a picture scaled up to a larger screen or window grows by the
    // largest whole factor that fits, black around it, not to the largest size.
    bool wholeFactor = false;
    bool verticalSync = true;   // cleared by --no-vsync
    int64_t timedFrames = 0;    // --timedemo N; 0 for a normal run
};

// Reads argv[1 .. argc-1]. Error leaves in *error one line without the
// program's name, e.g. `unknown option "--fast"`.
// The options that apply are the program's kind's (--window: the full screen).
OptionsAction ParseOptions(int argc, const char* const* argv, const ProgramDescription& program,
                           ProgramOptions* options, std::string* error);

// The usage text: options, keys, the data files and where they are looked for;
// the name, the frame's size and the title are the program's table entry's.
std::string UsageText(const ProgramDescription& program);

// The project's version, "x.y.z".
const char* ProgramVersion();
