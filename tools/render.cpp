#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/input_device.h"
#include "display/memory/memory_display.h"
#include "tools/commands.h"
#include "assets/image_writer.h"
#include "tools/working_directory.h"

namespace {

constexpr int32_t DefaultWidth = 640;
constexpr int32_t DefaultHeight = 480;
constexpr int64_t MostFrames = 10000000;
constexpr int64_t LargestPointerCoordinate = 65535;  // the window procedure stores 16 bits
constexpr int32_t HeldKeyState = -32768;             // what the platform gives for a key held down

struct KeyHold {
    int32_t code;
    int64_t first;  // run-step frames, counted from 1, both inclusive
    int64_t last;
};

struct RenderOptions {
    const char* directory = nullptr;
    const char* output = nullptr;
    int32_t width = DefaultWidth;
    int32_t height = DefaultHeight;
    int64_t frames = 1;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    std::vector<KeyHold> holds;
};

// The user at the keyboard, as the command line scripted them: frame is the
// run-step frame about to be composed.
class ScriptedInput : public InputDevice {
public:
    explicit ScriptedInput(const RenderOptions& options) : options_(options) {}

    int32_t Query(int32_t code) override {
        if (code == MouseX) return options_.pointerX;
        if (code == MouseY) return options_.pointerY;
        for (const KeyHold& hold : options_.holds) {
            if (hold.code == code && frame >= hold.first && frame <= hold.last) return HeldKeyState;
        }
        return 0;
    }

    int64_t frame = 0;

private:
    const RenderOptions& options_;
};

bool ParseInteger(const std::string& text, int64_t lowest, int64_t highest, int64_t* value) {
    if (text.empty() || text.size() > 18) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    *value = std::strtoll(text.c_str(), nullptr, 10);
    return *value >= lowest && *value <= highest;
}

// "AxB" or "A,B" (separator given), each part within [lowest, highest].
bool ParsePair(const std::string& text, char separator, int64_t lowest, int64_t highest,
               int64_t* first, int64_t* second) {
    const size_t at = text.find(separator);
    return at != std::string::npos && ParseInteger(text.substr(0, at), lowest, highest, first) &&
           ParseInteger(text.substr(at + 1), lowest, highest, second);
}

bool ParseKey(const std::string& name, int32_t* code) {
    struct NamedKey {
        const char* name;
        int32_t code;
    };
    static const NamedKey keys[] = {
        {"left", KeyLeft}, {"right", KeyRight},   {"up", KeyUp},
        {"down", KeyDown}, {"escape", KeyEscape},
    };
    for (const NamedKey& key : keys) {
        if (name == key.name) {
            *code = key.code;
            return true;
        }
    }
    return false;
}

// KEY@FROM-TO
bool ParseHold(const std::string& text, KeyHold* hold) {
    const size_t at = text.find('@');
    if (at == std::string::npos || !ParseKey(text.substr(0, at), &hold->code)) return false;
    return ParsePair(text.substr(at + 1), '-', 1, MostFrames, &hold->first, &hold->last) &&
           hold->first <= hold->last;
}

// Empty when the arguments make sense, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, RenderOptions* options) {
    if (argc < 2) return "render needs DIR and OUT";
    options->directory = argv[0];
    options->output = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return option + " needs a value";
        const std::string value = argv[++i];
        int64_t a = 0;
        int64_t b = 0;
        if (option == "--size") {
            if (!ParsePair(value, 'x', 1, 32767, &a, &b)) return "bad --size \"" + value + "\"";
            options->width = static_cast<int32_t>(a);
            options->height = static_cast<int32_t>(b);
        } else if (option == "--frames") {
            if (!ParseInteger(value, 1, MostFrames, &a)) return "bad --frames \"" + value + "\"";
            options->frames = a;
        } else if (option == "--mouse") {
            if (!ParsePair(value, ',', 0, LargestPointerCoordinate, &a, &b)) {
                return "bad --mouse \"" + value + "\"";
            }
            options->pointerX = static_cast<int32_t>(a);
            options->pointerY = static_cast<int32_t>(b);
        } else if (option == "--hold") {
            KeyHold hold{};
            if (!ParseHold(value, &hold)) return "bad --hold \"" + value + "\"";
            options->holds.push_back(hold);
        } else {
            return "unknown option \"" + option + "\"";
        }
    }
    return std::string();
}

// Runs the scene to the requested frame; false with the reason when it cannot
// be reached. Leaves the assets loaded for the caller's release.
bool RunToFrame(const RenderOptions& options, ScriptedInput& script, std::string* reason) {
    RunFrame();  // start
    RunFrame();  // load
    if (demoState.state != FrameState::Run) {
        *reason = loadFailure;
        return false;
    }
    for (script.frame = 1; script.frame <= options.frames; ++script.frame) {
        if (demoState.state != FrameState::Run) {
            *reason = "escape ends the scene at frame " + std::to_string(script.frame - 1) +
                      ", before frame " + std::to_string(options.frames);
            return false;
        }
        RunFrame();
    }
    return true;
}

int Render(const RenderOptions& options) {
    const std::string output = AbsolutePath(options.output);
    std::string previous;
    std::string reason;
    if (!EnterDirectory(options.directory, &previous, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }

    auto* screen = new MemoryDisplay(options.width, options.height);
    auto* script = new ScriptedInput(options);
    display = screen;
    input = script;
    demoState = DemoState{};
    running = 1;

    bool rendered = RunToFrame(options, *script, &reason);
    LeaveDirectory(previous);
    if (rendered) {
        rendered = WriteFrameImage(output, screen->frame, screen->width, screen->height,
                                   screen->palette, ExistingFile::Replace, &reason);
    }

    // The stop step releases whatever the scene holds, however far it got.
    demoState.state = FrameState::Stop;
    RunFrame();
    display = nullptr;
    input = nullptr;
    delete screen;
    delete script;

    if (!rendered) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int RenderCommand(int argc, char** argv) {
    RenderOptions options;
    const std::string problem = ParseOptions(argc, argv, &options);
    if (!problem.empty()) {
        std::fprintf(stderr, "demo-assets: %s\n%s\n", problem.c_str(), RenderUsage);
        return 2;
    }
    return Render(options);
}
