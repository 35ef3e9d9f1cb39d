// Whole frames of one program, headless (SDL_VIDEODRIVER=dummy,
// SDL_RENDER_VSYNC=0), against the floor of its platform path:
//
//   Present/<program>  the program's own loop: WinMain in this process, with
//                      its display, the default data set, the frame driver, the
//                      layer's conversion of the 8-bit frame to the window's
//                      pixels and SDL's present; the user holds RIGHT and DOWN
//                      and rests the pointer at the centre. Timed between the
//                      layer's present callbacks, after a warm-up.
//   Present/bare       a minimal SDL2 loop that only converts a ready 8-bit
//                      frame through the palette and shows it the way the layer
//                      does (the same texture, the same copy, the same scaling).
//
// Built once per program (DEMO_PRESENT_FULL_SCREEN says which path the bare
// loop takes). Flags besides Google Benchmark's:
//   --data=DIR              the default data set
//   --present_frames=N      frames timed per run of the program (default 600)

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "app/input_device.h"
#include "app/shell.h"
#include "bench/bench_assets.h"
#include "bench/command_line.h"
#include "bench/ratio_table.h"
#include "platform/core/letterbox.h"
#include "platform/core/lifetime.h"
#include "platform/testing.h"
#include "programs/program_start.h"
#include "programs/this_program.h"

namespace {

#if DEMO_PRESENT_FULL_SCREEN
constexpr const ProgramDescription& MeasuredProgram = DirectDrawProgram;
#else
constexpr const ProgramDescription& MeasuredProgram = GdiProgram;
#endif
constexpr bool FullScreen = MeasuredProgram.kind == ProgramKind::FullScreen;
constexpr int32_t FrameWidth = MeasuredProgram.frameWidth;
constexpr int32_t FrameHeight = MeasuredProgram.frameHeight;
constexpr int64_t WarmUpFrames = 30;

std::string benchDataDirectory = "data";
int64_t timedFrames = 600;
const BenchAssets* theAssets = nullptr;
std::string failure;  // why the program's loop could not be timed

using Clock = std::chrono::steady_clock;

// One run of the program's loop: frames WarmUpFrames .. + timedFrames are
// timed, then ESC ends it. Seconds per frame, or a negative value on failure.
double RunProgram() {
    ResetFrameDriver(benchDataDirectory);
    shellSettings = ShellSettingsFor(thisProgram);
    mouseX = 0;
    mouseY = 0;

    Clock::time_point first;
    Clock::time_point last;
    const int64_t lastFrame = WarmUpFrames + timedFrames;
    TestOnPresent([&](int64_t frame) {
        if (frame == 1) {
            TestMovePointer(TestNewestWindow(), FrameWidth / 2, FrameHeight / 2);
            TestKey(VK_RIGHT, KeyAction::Press);
            TestKey(VK_DOWN, KeyAction::Press);
        }
        if (frame == WarmUpFrames) first = Clock::now();
        if (frame == lastFrame) {
            last = Clock::now();
            TestKey(VK_ESCAPE, KeyAction::Press);
        }
    });
    char commandLine[] = "";
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    TestOnPresent({});
    EndProgram();
    if (status != 0) {
        failure = std::string(programName) + " ended with status " + std::to_string(status);
        return -1;
    }
    if (last == Clock::time_point{}) {
        failure = std::string(programName) + " ended before its last timed frame";
        return -1;
    }
    return std::chrono::duration<double>(last - first).count() / double(timedFrames);
}

void ProgramLoop(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double seconds = RunProgram();
        if (seconds < 0) {
            state.SkipWithError(failure.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["fps"] = double(state.iterations()) / total;
}

// What the layer does with a ready frame, and nothing else.
struct BareScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> pixels;
    std::string error;

    BareScreen() : pixels(size_t{FrameWidth} * FrameHeight, 0xFF000000u) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  FrameWidth, FrameHeight, SDL_WINDOW_HIDDEN);
        if (window != nullptr) {
            SDL_ShowWindow(window);
            if (FullScreen) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        }
        if (renderer != nullptr) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, FrameWidth, FrameHeight);
        }
        if (texture == nullptr) {
            error = SDL_GetError();
            return;
        }
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    ~BareScreen() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const uint8_t* indices, const uint8_t* rgb) {
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            colours[i] = 0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 |
                         uint32_t{rgb[3 * i + 2]};
        }
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = colours[indices[i]];
        SDL_UpdateTexture(texture, nullptr, pixels.data(), FrameWidth * 4);
        SDL_Rect target{0, 0, FrameWidth, FrameHeight};
        if (FullScreen) {
            int outputWidth = 0;
            int outputHeight = 0;
            SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
            const FrameRectangle shown =
                FitFrame(outputWidth, outputHeight, FrameWidth, FrameHeight);
            target = {shown.x, shown.y, shown.w, shown.h};
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, &target);
        SDL_RenderPresent(renderer);
    }
};

void Bare(benchmark::State& state) {
    const BenchAssets& assets = *theAssets;
    std::vector<uint8_t> frame(size_t{FrameWidth} * FrameHeight);
    for (int32_t y = 0; y < FrameHeight; ++y) {
        std::memcpy(frame.data() + size_t(y) * FrameWidth,
                    assets.mapPicture.data() + size_t(y) * assets.mapPixelWidth, FrameWidth);
    }
    BareScreen screen;
    if (!screen.error.empty()) {
        state.SkipWithError(("SDL: " + screen.error).c_str());
        return;
    }
    screen.Show(frame.data(), assets.palette);
    for (auto _ : state) screen.Show(frame.data(), assets.palette);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string data = TakeFlag(&argc, argv, "data");
    const std::string frames = TakeFlag(&argc, argv, "present_frames");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (!data.empty()) benchDataDirectory = data;
    if (!frames.empty()) timedFrames = std::max(1L, std::strtol(frames.c_str(), nullptr, 10));

    std::string reason;
    std::unique_ptr<BenchAssets> assets = BenchAssets::Load(benchDataDirectory, &reason);
    if (assets == nullptr) {
        std::fprintf(stderr, "bench_present: %s in %s (make one with: demo-assets make DIR)\n",
                     reason.c_str(), benchDataDirectory.c_str());
        return 1;
    }
    theAssets = assets.get();

    benchmark::RegisterBenchmark((std::string("Present/") + programName).c_str(), ProgramLoop)
        ->UseManualTime()
        ->Iterations(1)  // one whole run of the program, its time that of one frame
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Present/bare", Bare)->Unit(benchmark::kMicrosecond);

    RatioTable table({{"Present", "bare", ""}});
    table.SetOrder({std::string("Present/") + programName, "Present/bare"});
    benchmark::RunSpecifiedBenchmarks(&table);
    table.Print();
    benchmark::Shutdown();
    return table.Errors() == 0 ? 0 : 1;
}
