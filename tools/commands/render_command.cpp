#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/frame_views.h"
#include "app/headless_run.h"
#include "app/input_device.h"
#include "app/scene_load.h"
#include "assets/atomic_file.h"
#include "assets/gif_writer.h"
#include "assets/image_writer.h"
#include "display/memory/memory_display.h"
#include "programs/program_table.h"
#include "render/draw_tally.h"
#include "render/span_views.h"
#include "tools/commands/command_line.h"
#include "tools/commands/commands.h"
#include "tools/commands/paths.h"

namespace {

constexpr int32_t DefaultWidth = DirectDrawProgram.frameWidth;
constexpr int32_t DefaultHeight = DirectDrawProgram.frameHeight;
constexpr int64_t MostFrames = 10000000;
constexpr int64_t LargestPointerCoordinate = 65535;  // the window procedure stores 16 bits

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
    int64_t firstFrame = 1;  // the frames written, counted from 1, both inclusive
    int64_t lastFrame = 1;
    bool animation = false;  // OUT ends in .gif
    FrameView view = FrameView::Picture;
    bool statistics = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    std::vector<KeyHold> holds;
};

// True when the command line holds key down in run-step frame (counted from 1).
bool Held(const RenderOptions& options, int32_t key, int64_t frame) {
    for (const KeyHold& hold : options.holds) {
        if (hold.code == key && frame >= hold.first && frame <= hold.last) return true;
    }
    return false;
}

// N, or A-B for an animation.
std::string ParseFrames(const std::string& text, RenderOptions* options) {
    if (text.find('-') == std::string::npos) {
        const std::string problem =
            ParseNumber("--frames", text, 1, MostFrames, &options->lastFrame);
        options->firstFrame = options->lastFrame;
        return problem;
    }
    const std::string problem = ParseNumberPair("--frames", text, '-', "N or A-B", "A and B", 1,
                                                MostFrames, &options->firstFrame,
                                                &options->lastFrame);
    if (!problem.empty()) return problem;
    if (options->firstFrame > options->lastFrame)
        return "--frames \"" + text + "\" ends before it starts";
    return std::string();
}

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
    const size_t at = text.find('@');
    if (at == std::string::npos) return "--hold is KEY@FROM-TO, not \"" + text + "\"";
    if (!ParseKey(text.substr(0, at), &hold->code)) {
        return "--hold keys are left, right, up, down and escape, not \"" + text.substr(0, at) +
               "\"";
    }
    const std::string problem = ParseNumberPair("--hold", text.substr(at + 1), '-', "KEY@FROM-TO",
                                                "frames", 1, MostFrames, &hold->first, &hold->last);
    if (!problem.empty()) return problem;
    if (hold->first > hold->last) return "--hold \"" + text + "\" ends before it starts";
    return std::string();
}

// Empty when the arguments make sense, else what is wrong with them.
std::string ParseOptions(int argc, char** argv, RenderOptions* options) {
    if (argc < 2) return "render needs DIR and OUT";
    options->directory = argv[0];
    options->output = argv[1];
    const ImageFormat format = ImageFormatForName(options->output);
    options->animation = format == ImageFormat::Gif;
    if (format == ImageFormat::None) {
        return "OUT must end in .png, .bmp or .gif, not \"" + std::string(options->output) + "\"";
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--stats") {
            options->statistics = true;
            continue;
        }
        if (option != "--size" && option != "--frames" && option != "--mouse" &&
            option != "--hold" && option != "--view") {
            return "unknown option " + option;
        }
        if (i + 1 >= argc) return option + " needs a value";
        const std::string value = argv[++i];
        std::string problem;
        if (option == "--size") {
            problem = ParseScreenSize(value, &options->width, &options->height);
        } else if (option == "--frames") {
            problem = ParseFrames(value, options);
        } else if (option == "--view") {
            if (!FrameViewNamed(value.c_str(), &options->view))
                problem = "--view is picture, spans, priority, writes or ring, not \"" + value +
                          "\"";
        } else if (option == "--mouse") {
            int64_t x = 0;
            int64_t y = 0;
            problem = ParseNumberPair(option, value, ',', "X,Y", "coordinates", 0,
                                      LargestPointerCoordinate, &x, &y);
            options->pointerX = static_cast<int32_t>(x);
            options->pointerY = static_cast<int32_t>(y);
        } else {
            KeyHold hold{};
            problem = ParseHold(value, &hold);
            options->holds.push_back(hold);
        }
        if (!problem.empty()) return problem;
    }
    if (options->firstFrame != options->lastFrame && !options->animation)
        return "--frames A-B writes an animation: OUT must end in .gif";
    return std::string();
}

// What is written of each frame from firstFrame on: its statistics line, and
// its view into the animation or, for the last, into the image.
class FrameOutput {
public:
    FrameOutput(const RenderOptions& options, AtomicFile& file, MemoryDisplay& screen,
                DrawTally* tally)
        : options_(options), file_(file), screen_(screen), tally_(tally) {}

    bool Start(std::string* reason) {
        if (!options_.animation) return true;
        int32_t width = 0;
        int32_t height = 0;
        ViewPictureSize(options_.view, Records(), &width, &height);
        return gif_.Start(file_, width, height, reason);
    }

    bool Frame(int64_t frame, std::string* reason) {
        const FrameRecords records = Records();
        if (options_.statistics)
            std::printf("frame %lld: %s\n", static_cast<long long>(frame),
                        FrameStatistics(records).c_str());
        if (!options_.animation && frame != options_.lastFrame) return true;
        DrawViewPicture(options_.view, records, &picture_);
        if (options_.animation) return gif_.AddFrame(picture_.pixels.data(), picture_.palette, reason);
        return true;
    }

    bool Finish(std::string* reason) {
        if (options_.animation) return gif_.Finish(reason);
        return WriteFrameImage(file_, ImageFormatForName(options_.output), picture_.pixels.data(),
                               picture_.width, picture_.height, picture_.palette,
                               ExistingFile::Replace, reason);
    }

private:
    FrameRecords Records() const {
        return {&screen_, screen_.frame, screen_.width, tally_, demoState.scroller,
                screen_.palette};
    }

    const RenderOptions& options_;
    AtomicFile& file_;
    MemoryDisplay& screen_;
    DrawTally* tally_;
    GifWriter gif_;
    ViewPicture picture_;
};

// Runs the scene to the last requested frame, handing each from the first on
// to output; false with the reason when one cannot be reached or written.
bool RunFrames(const RenderOptions& options, HeadlessRun& run, FrameOutput& output,
               std::string* reason) {
    if (!run.Load()) {
        *reason = loadFailure;
        return false;
    }
    if (!output.Start(reason)) return false;
    run.user.pointerX = options.pointerX;
    run.user.pointerY = options.pointerY;
    for (int64_t frame = 1; frame <= options.lastFrame; ++frame) {
        run.user.keys = {Held(options, KeyLeft, frame), Held(options, KeyRight, frame),
                         Held(options, KeyUp, frame), Held(options, KeyDown, frame)};
        run.user.escapePressed = Held(options, KeyEscape, frame);
        if (!run.Frame()) {
            *reason = "escape ends the scene at frame " + std::to_string(frame - 1) +
                      ", before frame " + std::to_string(options.lastFrame);
            return false;
        }
        if (frame >= options.firstFrame && !output.Frame(frame, reason)) return false;
    }
    return true;
}

// The load's steps up to the scroller's ring, on a scene of their own that is
// released at once: a frame whose ring the tiles cannot serve is refused with
// the load's own line before its screen (up to 1 GB) is allocated. Later
// steps are the run's.
bool RingFitsTheFrame(const RenderOptions& options, std::string* reason) {
    const std::string directory = options.directory;
    LoadedScene probe;
    return LoadSweepingSprites(probe, directory, reason) &&
           LoadCornerSprite(probe, directory, reason) && LoadAnimation(probe, directory, reason) &&
           LoadScenePalette(probe, directory, reason) &&
           LoadTiles(probe, directory, options.width, options.height, reason);
}

int Render(const RenderOptions& options) {
    // The output is opened before the first frame, so a path that cannot be
    // written is told at once, not after every frame has been composed.
    AtomicFile image;
    std::string reason;
    if (!image.Open(AbsolutePath(options.output), &reason) ||
        !CanEnterDirectory(options.directory, &reason) || !RingFitsTheFrame(options, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }

    MemoryDisplay screen(options.width, options.height);
    // The draws' record costs a pass over every draw's pixels: kept only for
    // the views and the statistics that read it.
    std::unique_ptr<DrawTally> tally;
    if (options.view == FrameView::Spans || options.view == FrameView::Writes ||
        options.statistics) {
        tally.reset(new DrawTally(screen.width, screen.height));
        screen.tally = tally.get();
    }

    bool rendered;
    {
        HeadlessRun run(options.directory, screen);
        FrameOutput output(options, image, screen, tally.get());
        rendered = RunFrames(options, run, output, &reason) && output.Finish(&reason);
    }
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
        std::fprintf(stderr, "demo-assets: %s\n%s\n", problem.c_str(), RenderUsage());
        return 2;
    }
    return Render(options);
}
