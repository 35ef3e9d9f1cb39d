/*
 * Turns the argument list into a ProgramOptions in one pass from left to right, and builds the
 * usage text that describes the same options. ParseOptions matches the plain flags itself, has
 * TakeValue split off an option's value and ReadNumber check the numeric ones, and returns at the
 * first argument that settles the outcome. What depends on two options together is checked only
 * after the pass. The program's kind decides both which options are accepted and which the usage
 * lists, so the two functions have to change together.
 */
#include "programs/options.h"

#include <cstring>

#include "assets/data_set_files.h"

namespace {

// "--name VALUE" or "--name=VALUE"; true when argument i is the option, with
// *value set (null when the value is missing) and i moved past it.
bool TakeValue(int argc, const char* const* argv, int* i, const char* name, const char** value) {
    const char* argument = argv[*i];
    const size_t length = std::strlen(name);
    if (std::strncmp(argument, name, length) != 0) return false;
    // "--data=" yields an empty value, not null, so callers have to handle both.
    if (argument[length] == '=') {
        *value = argument + length + 1;
        return true;
    }
    // A longer word that merely starts with the name is not this option: "--database" matches
    // "--data" but goes on with 'b', so it is left for the later branches. Otherwise the next
    // argument is taken as the value, even one that starts with a dash.
    if (argument[length] != '\0') return false;
    *value = *i + 1 < argc ? argv[++*i] : nullptr;
    return true;
}

// A whole decimal number from low to high, nothing else.
bool ReadNumber(const char* text, int64_t low, int64_t high, int64_t* number) {
    // Null is what TakeValue leaves when the value is missing.
    if (text == nullptr || *text == '\0') return false;
    int64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + (*c - '0');
        // Checked after each digit so that a long string of digits cannot overflow: with high at
        // 1000000, value never gets past 10000009 before the return.
        if (value > high) return false;
    }
    // Every failure returns before *number is written, so the caller's old value stays.
    if (value < low) return false;
    *number = value;
    return true;
}

// A missing value reads as nothing, an empty one as a pair of quotes.
std::string Shown(const char* text) { return text ? "\"" + std::string(text) + "\"" : "nothing"; }

}  // namespace

OptionsAction ParseOptions(int argc, const char* const* argv, const ProgramDescription& program,
                           ProgramOptions* options, std::string* error) {
    // The options go back to their defaults first; after Error, Help or Version they may hold what
    // was read up to that point.
    const ProgramKind kind = program.kind;
    *options = ProgramOptions{};
    // Recorded apart from the value, because "--scale 1" leaves the same scale as the default.
    bool scaleGiven = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const char* value = nullptr;
        // Order matters: "--help --fast" gives Help, but "--fast --help" stops at the unknown
        // option first.
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            return OptionsAction::Help;
        }
        if (std::strcmp(argument, "--version") == 0) return OptionsAction::Version;
        if (std::strcmp(argument, "--no-vsync") == 0) {
            options->verticalSync = false;
        } else if (std::strcmp(argument, "--integer") == 0) {
            options->wholeFactor = true;
        } else if (kind == ProgramKind::FullScreen && std::strcmp(argument, "--window") == 0) {
            // For a program of another kind the test above fails, and --window ends as an unknown
            // option.
            options->window = true;
        } else if (TakeValue(argc, argv, &i, "--data", &value)) {
            if (value == nullptr || *value == '\0') {
                *error = "--data needs a directory";
                return OptionsAction::Error;
            }
            options->dataDirectory = value;
        } else if (TakeValue(argc, argv, &i, "--scale", &value)) {
            int64_t scale = 0;
            if (value != nullptr && std::strcmp(value, "auto") == 0) {
                options->scaleToFit = true;
            } else if (ReadNumber(value, 1, 8, &scale)) {
                options->scale = static_cast<int32_t>(scale);
                // The last --scale wins: after "--scale auto --scale 3" the fit has to be cleared,
                // or it would still be set beside the 3.
                options->scaleToFit = false;
            } else {
                *error = "--scale takes 1 to 8 or auto, not " + Shown(value);
                return OptionsAction::Error;
            }
            scaleGiven = true;
        } else if (TakeValue(argc, argv, &i, "--timedemo", &value)) {
            if (!ReadNumber(value, 1, MostTimedFrames, &options->timedFrames)) {
                *error = "--timedemo takes a number of frames from 1 to " +
                         std::to_string(MostTimedFrames) + ", not " + Shown(value);
                return OptionsAction::Error;
            }
        } else if (argument[0] == '-') {
            *error = "unknown option \"" + std::string(argument) + "\"";
            return OptionsAction::Error;
        } else {
            *error = "unexpected argument \"" + std::string(argument) + "\"";
            return OptionsAction::Error;
        }
    }
    // The full screen always scales to the screen; only its window takes a scale.
    if (kind == ProgramKind::FullScreen && scaleGiven && !options->window) {
        *error = "--scale needs --window (the full screen scales by itself)";
        return OptionsAction::Error;
    }
    // Reached with *error untouched, also when there are no arguments at all.
    return OptionsAction::Run;
}

std::string UsageText(const ProgramDescription& program) {
    const bool fullScreen = program.kind == ProgramKind::FullScreen;
    const std::string title = program.title;
    const std::string frame =
        std::to_string(program.frameWidth) + " x " + std::to_string(program.frameHeight);
    std::string text = "usage: " + std::string(program.name) + " [options]\n";
    text += "Runs the " + title + " scene " +
            (fullScreen ? "full screen at " : "in a window of ") + frame + " with 256 colours.\n";
    text +=
        "\n"
        "options:\n"
        "  --data DIR       read the data files from DIR (default: see below)\n";
    // The same condition as in ParseOptions: --window is listed only where it is accepted.
    if (fullScreen) {
        text += "  --window         run in a window of " + frame + " times the scale\n";
        text += "  --scale N|auto   with --window: N = 1 to 8, or the largest that fits the screen\n";
    } else {
        text +=
            "  --scale N|auto   show the window N times as large, N = 1 to 8 (default 1),\n"
            "                   or the largest that fits the screen\n";
    }
    text +=
        "  --integer        scale a picture larger than the frame by a whole factor,\n"
        "                   black around it, for crisp pixels\n"
        "  --no-vsync       run unpaced, not at the display's refresh rate\n"
        "  --timedemo N     run N frames unpaced with scripted input, print the timings, end\n"
        "  -h, --help       print this and end\n"
        "  --version        print the version and end\n"
        "\n"
        "keys:\n"
        "  arrow keys       scroll the map\n"
        "  mouse            moves the block of animations\n"
        "  P                pause and resume\n"
        "  F2               step through the views: spans, priority, writes, ring, picture\n";
    text += "  F12              save the frame shown as " + title +
            "-0001.png, ... in the directory\n";
    text +=
        "                   the program was started in\n"
        "  F5               reload the data set (it also reloads when its files change)\n"
        "  ESC              end (so does closing the window)\n"
        "\n"
        "environment:\n"
        "  DEMO_PRESENT=surface|texture   force how frames reach the screen (default:\n"
        "                   the cheaper one for this machine; the timed run names it)\n"
        "  DEMO_PRESENT_REPORT=1          say which one each window took, and why\n"
        "\n"
        "data files, looked for in DIR, else in the first of: the current directory\n"
        "when it holds any of them, data/ beside the program, the installed set:\n"
        "  ";
    const char* const files[] = {SweepingSpriteFile, CornerSpriteFile, AnimationFile,
                                 PaletteFile,        TileSetFile,      TileMapFile};
    // The count comes from the array, so a name added there is listed too; the last name gets the
    // line end in place of a comma.
    for (size_t i = 0; i < sizeof files / sizeof files[0]; ++i) {
        text += files[i];
        text += i + 1 < sizeof files / sizeof files[0] ? ", " : "\n";
    }
    text += "  make a set with: demo-assets make DIR\n";
    return text;
}

const char* ProgramVersion() { return DEMO_VERSION; }
