#pragma once
// The command line of both programs, read by the entry point before WinMain
// (which ignores its own). Plain text handling: no SDL, no display.

#include <cstdint>
#include <string>

// Which options a program takes: demo-gdi's window scales; demo-ddraw's
// screen may become a window, which then scales too.
enum class ProgramKind { Windowed, FullScreen };

enum class OptionsAction { Run, Help, Version, Error };

constexpr int64_t MostTimedFrames = 1000000;

struct ProgramOptions {
    std::string dataDirectory;  // empty: the current directory
    int32_t scale = 1;          // 1 .. 8
    bool scaleToFit = false;    // --scale auto
    bool window = false;        // --window (demo-ddraw)
    bool verticalSync = true;   // cleared by --no-vsync
    int64_t timedFrames = 0;    // --timedemo N; 0 for a normal run
};

// Reads argv[1 .. argc-1]. Error leaves in *error one line without the
// program's name, e.g. `unknown option "--fast"`.
OptionsAction ParseOptions(int argc, const char* const* argv, ProgramKind kind,
                           ProgramOptions* options, std::string* error);

// The usage text: options, keys, the data files and where they are looked for.
std::string UsageText(const char* programName, ProgramKind kind);

// The project's version, "x.y.z".
const char* ProgramVersion();
