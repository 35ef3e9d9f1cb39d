/*
 * Composes a chosen frame of the scene without a window and saves it as an image. RenderCommand
 * turns the arguments into RenderOptions, and Render installs a memory display and a ScriptedInput
 * in the globals display and input before RunToFrame steps the scene with RunFrame. The scripted
 * input answers from the same options and from the frame number RunToFrame sets before each step.
 * Afterwards the stop step must run while both devices are still installed, and only then are they
 * deleted.
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/input_device.h"
#include "assets/atomic_file.h"
#include "assets/image_writer.h"
#include "display/memory/memory_display.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/working_directory.h"

namespace {

constexpr int32_t DefaultWidth = 640;
constexpr int32_t DefaultHeight = 480;
constexpr int64_t MostFrames = 10000000;
constexpr int64_t LargestPointerCoordinate = 65535;  // the window procedure stores 16 bits
constexpr int32_t HeldKeyState = -32768;             // what the platform gives for a key held down

// One key held over a span of frames. A span with first equal to last holds the key for a single
// frame.
struct KeyHold {
    int32_t code;
    int64_t first;  // run-step frames, counted from 1, both inclusive
    int64_t last;
};

// directory and output point into argv and are not copied. frames is the number of the frame to
// save, counted from 1.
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
    // Keeps a reference, so the options must outlive this object. Render's caller holds them until
    // Render returns.
    explicit ScriptedInput(const RenderOptions& options) : options_(options) {}

    int32_t Query(int32_t code) override {
        if (code == MouseX) return options_.pointerX;
        if (code == MouseY) return options_.pointerY;
        // Holds may overlap or repeat a key; one that covers the frame is enough. With left@3-10,
        // KeyLeft reads 0 at frame 2, HeldKeyState from 3 to 10, and 0 again at 11.
        for (const KeyHold& hold : options_.holds) {
            if (hold.code == code && frame >= hold.first && frame <= hold.last) return HeldKeyState;
        }
        return 0;
    }

    // Set by RunToFrame. It is 0 during the start and load steps, and since holds begin at frame 1
    // or later, no scripted key is down then.
    int64_t frame = 0;

private:
    const RenderOptions& options_;
};

bool ParseKey(const std::string& name, int32_t* code) {
    struct NamedKey {
        const char* name;
        int32_t code;
    };
    // The names RenderUsage lists.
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
std::string ParseHold(const std::string& text, KeyHold* hold) {
    // The key is what stands before the first @ and the span is the rest: left@3-10 splits into
    // left and 3-10. Returns an empty string on success, as ParseOptions does.
    const size_t at = text.find('@');
    if (at == std::string::npos) return "--hold is KEY@FROM-TO, not \"" + text + "\"";
    if (!ParseKey(text.substr(0, at), &hold->code)) {
        return "--hold keys are left, right, up, down and escape, not \"" + text.substr(0, at) +
               "\"";
    }
    const std::string problem = ParseNumberPair("--hold", text.substr(at + 1), '-', "KEY@FROM-TO",
                                                "frames", 1, MostFrames, &hold->first, &hold->last);
    if (!problem.empty()) return problem;
    // The number pair is parsed without regard to order, so a reversed span is refused here; it
    // would otherwise never match a frame.
    if (hold->first > hold->last) return "--hold \"" + text + "\" ends before it starts";
    return std::string();
}

// Empty when the arguments make sense, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, RenderOptions* options) {
    if (argc < 2) return "render needs DIR and OUT";
    options->directory = argv[0];
    options->output = argv[1];
    if (ImageFormatForName(options->output) == ImageFormat::None) {
        return "OUT must end in .png or .bmp, not \"" + std::string(options->output) + "\"";
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        // The name is checked before its value, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (option != "--size" && option != "--frames" && option != "--mouse" &&
            option != "--hold") {
            return "unknown option " + option;
        }
        if (i + 1 >= argc) return option + " needs a value";
        // Steps over the value, so the loop's own increment lands on the next option.
        const std::string value = argv[++i];
        std::string problem;
        if (option == "--size") {
            problem = ParseScreenSize(value, &options->width, &options->height);
        } else if (option == "--frames") {
            problem = ParseNumber(option, value, 1, MostFrames, &options->frames);
        } else if (option == "--mouse") {
            // ParseNumberPair fills 64-bit numbers. The upper limit of 65535 makes the narrowing
            // below lossless.
            int64_t x = 0;
            int64_t y = 0;
            problem = ParseNumberPair(option, value, ',', "X,Y", "coordinates", 0,
                                      LargestPointerCoordinate, &x, &y);
            options->pointerX = static_cast<int32_t>(x);
            options->pointerY = static_cast<int32_t>(y);
        } else {
            KeyHold hold{};
            problem = ParseHold(value, &hold);
            // Each --hold adds to the list, while the other options write to a single field. A
            // hold that failed to parse is added too, but the problem returned below keeps the
            // options from being used.
            options->holds.push_back(hold);
        }
        if (!problem.empty()) return problem;
    }
    return std::string();
}

// Runs the scene to the requested frame; false with the reason when it cannot
// be reached. Leaves the assets loaded for the caller's release.
bool RunToFrame(const RenderOptions& options, ScriptedInput& script, std::string* reason) {
    // The first two calls take the scene through its start and load steps. If it is not in the Run
    // state after them, loading failed and loadFailure has the reason.
    RunFrame();  // start
    RunFrame();  // load
    if (demoState.state != FrameState::Run) {
        *reason = loadFailure;
        return false;
    }
    for (script.frame = 1; script.frame <= options.frames; ++script.frame) {
        // Tested before each step, so a scene that ended in frame 4 is reported when frame 5 is
        // due. One that ends in the requested frame itself still counts as having reached it.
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
    // The output is opened before the first frame, so a path that cannot be
    // written is told at once, not after every frame has been composed.
    AtomicFile image;
    std::string reason;
    // The path is made absolute before EnterDirectory, so a relative OUT refers to the directory
    // the user ran the tool from and not to the data directory.
    if (!image.Open(AbsolutePath(options.output), &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::string previous;
    if (!EnterDirectory(options.directory, &previous, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }

    auto* screen = new MemoryDisplay(options.width, options.height);
    auto* script = new ScriptedInput(options);
    // The frame driver works through these globals, so they and a fresh demoState must be in place
    // before the first RunFrame.
    display = screen;
    input = script;
    demoState = DemoState{};
    running = 1;

    bool rendered = RunToFrame(options, *script, &reason);
    // Goes back whether or not the frame was reached, before the result is looked at.
    LeaveDirectory(previous);
    // The display's pixels and palette are read here, before the stop step and the delete below.
    // If the run failed, its reason is kept and no image is written.
    if (rendered) {
        rendered = WriteFrameImage(image, ImageFormatForName(options.output), screen->frame,
                                   screen->width, screen->height, screen->palette,
                                   ExistingFile::Replace, &reason);
    }

    // The stop step releases whatever the scene holds, however far it got.
    demoState.state = FrameState::Stop;
    // Runs after a failure too, and needs display and input still set.
    RunFrame();
    // The globals are cleared before the objects go, so they never point at deleted devices.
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

// Bad arguments return 2 with the usage line. Render returns 1 for a failure while working and 0
// on success.
int RenderCommand(int argc, char** argv) {
    RenderOptions options;
    const std::string problem = ParseOptions(argc, argv, &options);
    if (!problem.empty()) {
        std::fprintf(stderr, "demo-assets: %s\n%s\n", problem.c_str(), RenderUsage);
        return 2;
    }
    return Render(options);
}
