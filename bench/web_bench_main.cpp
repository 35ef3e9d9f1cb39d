// The DemoFrame scene at demo-ddraw's frame size in the browser, unpaced: each frame's
// compose (the frame driver's draws and the resolve, as SpanMethod feeds the
// memory display) and present (the web layer's palette lookup and
// putImageData) timed apart with emscripten_get_now, the medians over the
// run written to the page's element "bench" and to the console.
//   demo-bench.html?frames=N   N frames (600 unless it says otherwise)
//   demo-bench.html?present=0  the compose alone, no present between frames:
//                              the frame's data stays warm, as in the native
//                              DemoFrame benchmark

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_assets.h"
#include "bench/scene_methods.h"
#include "bench/scene_script.h"
#include "display/memory/memory_display.h"
#include "platform/core/layer.h"
#include "platform/web/web_layer.h"
#include "programs/program_table.h"

namespace {

constexpr int32_t Width = DirectDrawProgram.frameWidth;
constexpr int32_t Height = DirectDrawProgram.frameHeight;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t middle = samples.size() / 2;
    return samples.size() % 2 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
}

EM_JS(void, ShowResult, (const char* line), {
    const text = UTF8ToString(line);
    document.getElementById("bench").textContent = text;
    console.log(text);
});

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const bool presents = argc <= 2 || std::string(argv[2]) != "compose";
    if (frames < 1) {
        std::fprintf(stderr, "demo-bench: the number of frames must be positive\n");
        return 2;
    }
    std::string reason;
    const std::unique_ptr<BenchAssets> assets = BenchAssets::Load("/data", &reason);
    if (assets == nullptr) {
        std::fprintf(stderr, "demo-bench: %s\n", reason.c_str());
        return 1;
    }
    SpanMethod method(*assets, Width, Height);
    SceneMotion motion = MotionOver(*assets, Width, Height);
    SceneDrawLists lists(*assets, Width, Height, 0);

    // The full screen's window as DirectDraw's mode switch leaves it.
    layer::NativeWindow native;
    native.framePixels.resize(size_t(Width) * Height);
    PlatformWindow window;
    window.native = &native;
    window.exclusive = true;
    window.frameWidth = Width;
    window.frameHeight = Height;
    EM_ASM({ Module.demoPage.size($0, $1); }, Width, Height);

    const IndexedFrame frame{method.display->frame, Width, Width, Height};
    std::vector<double> compose(static_cast<size_t>(frames));
    std::vector<double> present(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double start = emscripten_get_now();
        motion.Step();
        method.Render({motion.viewX, motion.viewY, &lists.For(motion)});
        const double composed = emscripten_get_now();
        if (presents) layer::PresentFrame(&window, frame, assets->palette, Pacing::Immediate);
        compose[size_t(i)] = composed - start;
        present[size_t(i)] = emscripten_get_now() - composed;
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "DemoFrame %dx%d, %d frames: compose %.1f us, present %.1f us (medians)%s",
                  Width, Height, frames, 1000 * Median(compose), 1000 * Median(present),
                  presents ? "" : ", no present between frames");
    ShowResult(line);
    return 0;
}
