// Composing the demo's frames: our span buffer against SDL2 drawing the same
// scene and a painter's loop, beside the floor (one std::memcpy of the frame),
// all in one run; and the tile scroller against redrawing the view.
//
//   DemoFrame/<method>/<W>x<H>  the frame driver's scene, 640x480 and 480x272
//   Overdraw/<method>/<N>       the same at 640x480 with N extra 51x62 sprites
//   Scroll/<method>/<path>      ScrollTo and the 480 TakeViewRow calls, or the
//                               view redrawn tile by tile; Scroll/floor
//
// Before measuring, every method's frames are checked to be the same, byte for
// byte (and our scene to be the frame driver's); a benchmark whose check
// failed reports the error and the run exits with status 1.
//
// Flags besides Google Benchmark's:
//   --data=DIR      the default data set (made by demo-assets make DIR)
//   --series=FILE   writes the Overdraw medians per N, one column per method

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_assets.h"
#include "bench/command_line.h"
#include "bench/ratio_table.h"
#include "bench/scene_checks.h"
#include "bench/scene_methods.h"
#include "bench/scene_script.h"
#include "bench/scroll_methods.h"
#include "display/memory/memory_display.h"
#include "programs/program_table.h"
#include "render/span_pool.h"

namespace {

// Points at the assets main owns. It is set before the benchmarks run, and they read it without a
// null test.
const BenchAssets* theAssets = nullptr;
std::vector<std::string> registered;               // names, in the order of registration
std::map<std::string, std::string> checkFailures;  // by scene, e.g. "Overdraw/400"

struct SceneSize {
    int32_t width;
    int32_t height;
};
// The first size also serves the Overdraw and Scroll families and their checks, so putting another
// size first moves all of them to it.
constexpr SceneSize SceneSizes[] = {{DirectDrawProgram.frameWidth, DirectDrawProgram.frameHeight},
                                    {GdiProgram.frameWidth, GdiProgram.frameHeight}};
constexpr int32_t OverdrawCounts[] = {0, 25, 100, 400, 1600};
constexpr ScrollPath ScrollPaths[] = {ScrollPath::Right, ScrollPath::Down, ScrollPath::Diagonal,
                                      ScrollPath::Jump};

// For SpanMethod this wins over the empty template below, since a non-template overload is
// preferred when both match exactly. It must stay above SceneBenchmark: declared later, it would
// not be found by the call there, and the counter would vanish without an error.
void ReportMethodCounters(benchmark::State& state, const SpanMethod& method) {
    const SpanPool& pool = *method.display->pool;
    // Blocks before current count as full, and current adds its own count: two blocks before it
    // and a count of 10 give 2 * SpanBlockSpans + 10.
    int64_t fullBlocks = 0;
    for (const SpanBlock* block = pool.first; block != pool.current; block = block->next)
        ++fullBlocks;
    state.counters["spans"] = double(fullBlocks * SpanBlockSpans + pool.count);
}
template <class Method>
void ReportMethodCounters(benchmark::State&, const Method&) {}

// A true result tells the caller to return before its timing loop, so a scene whose frames differ
// gets an error instead of a time.
bool SkipIfCheckFailed(benchmark::State& state, const std::string& scene) {
    auto failure = checkFailures.find(scene);
    if (failure == checkFailures.end()) return false;
    state.SkipWithError(failure->second.c_str());
    return true;
}

// Google Benchmark may call this several times while it settles on an iteration count. Method,
// motion and lists are built anew in each call, so each starts from the same point of the scene,
// and building them stays outside the timed loop.
template <class Method>
void SceneBenchmark(benchmark::State& state, const std::string& scene, SceneSize size,
                    int32_t extras) {
    if (SkipIfCheckFailed(state, scene)) return;
    const BenchAssets& assets = *theAssets;
    Method method(assets, size.width, size.height);
    SceneMotion motion = MotionOver(assets, size.width, size.height);
    SceneDrawLists lists(assets, size.width, size.height, extras);
    // The step comes first because the view and the draw list are both taken from the motion after
    // it, as in CheckSceneMethods. Step and list lookup are inside the measured time for each
    // method alike.
    auto frame = [&] {
        motion.Step();
        method.Render({motion.viewX, motion.viewY, &lists.For(motion)});
    };
    frame();  // grows the span pool, lets SDL encode its RLE surfaces
    for (auto _ : state) {
        frame();
        // Lets the row's address escape, so that ClobberMemory makes the compiler treat the frame
        // as read; otherwise it could drop pixel writes nobody looks at.
        benchmark::DoNotOptimize(method.Row(0));
        benchmark::ClobberMemory();
    }
    // A rate is shown divided by the elapsed time: 10000 iterations in 2 seconds appear as 5000.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    ReportMethodCounters(state, method);
}

template <class Rows>
void ScrollBenchmark(benchmark::State& state, ScrollPath path) {
    if (SkipIfCheckFailed(state, std::string("Scroll/") + ScrollPathName(path))) return;
    const BenchAssets& assets = *theAssets;
    // The size must be the one CheckScrollMethods was given, since the failure looked up above
    // speaks for that size alone.
    Rows rows(assets, SceneSizes[0].width, SceneSizes[0].height);
    ScrollMotion motion(assets, SceneSizes[0].width, SceneSizes[0].height, path);
    for (auto _ : state) {
        motion.Step();
        rows.Take(motion.x, motion.y);
        benchmark::ClobberMemory();
    }
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void ScrollFloor(benchmark::State& state) {
    FloorMethod floor(*theAssets, SceneSizes[0].width, SceneSizes[0].height);
    for (auto _ : state) {
        // The draw list is null, so this relies on FloorMethod::Render not reading the draws.
        floor.Render({0, 0, nullptr});
        benchmark::DoNotOptimize(floor.Row(0));
        benchmark::ClobberMemory();
    }
}

template <class Method>
void RegisterScene(const std::string& family, const char* method, const std::string& argument,
                   SceneSize size, int32_t extras) {
    // The key leaves the method out: Overdraw/sdl/400 is looked up as Overdraw/400, so one failed
    // check stops all four methods of that scene. RunChecks has to build the same strings, or a
    // failure would go unnoticed here.
    const std::string scene = family + "/" + argument;
    registered.push_back(family + "/" + method + "/" + argument);
    // The lambda runs long after this function has returned, hence the captures by value.
    benchmark::RegisterBenchmark(registered.back().c_str(), [scene, size,
                                                             extras](benchmark::State& state) {
        SceneBenchmark<Method>(state, scene, size, extras);
    })->Unit(benchmark::kMicrosecond);
}

void RegisterAll() {
    auto everyMethod = [](const std::string& family, const std::string& argument, SceneSize size,
                          int32_t extras) {
        RegisterScene<SpanMethod>(family, "span", argument, size, extras);
        RegisterScene<SdlMethod>(family, "sdl", argument, size, extras);
        RegisterScene<NaiveMethod>(family, "naive", argument, size, extras);
        RegisterScene<FloorMethod>(family, "floor", argument, size, extras);
    };
    for (SceneSize size : SceneSizes) {
        everyMethod("DemoFrame", std::to_string(size.width) + "x" + std::to_string(size.height),
                    size, 0);
    }
    for (int32_t extras : OverdrawCounts) {
        everyMethod("Overdraw", std::to_string(extras), SceneSizes[0], extras);
    }
    // The names are listed in registered as well as given to the library, and the two spellings
    // must agree for the table to place the rows.
    for (ScrollPath path : ScrollPaths) {
        const std::string name = ScrollPathName(path);
        registered.push_back("Scroll/span/" + name);
        registered.push_back("Scroll/redraw/" + name);
        benchmark::RegisterBenchmark(("Scroll/span/" + name).c_str(), [path](benchmark::State& s) {
            ScrollBenchmark<ScrollerRows>(s, path);
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Scroll/redraw/" + name).c_str(), [path](
                                                                            benchmark::State& s) {
            ScrollBenchmark<RedrawnRows>(s, path);
        })->Unit(benchmark::kMicrosecond);
    }
    registered.push_back("Scroll/floor");
    // One floor serves all the paths, so its name has no argument; RatioTable::Print falls back to
    // it when it finds no floor for a path.
    benchmark::RegisterBenchmark("Scroll/floor", ScrollFloor)->Unit(benchmark::kMicrosecond);
}

// An empty failure means the check passed and leaves no entry, which is what SkipIfCheckFailed
// takes as permission to run.
void Check(const std::string& scene, const std::string& failure) {
    if (failure.empty()) return;
    std::fprintf(stderr, "%s: %s\n", scene.c_str(), failure.c_str());
    checkFailures[scene] = failure;
}

void RunChecks(const BenchAssets& assets, const std::string& dataDirectory) {
    for (SceneSize size : SceneSizes) {
        const std::string scene =
            "DemoFrame/" + std::to_string(size.width) + "x" + std::to_string(size.height);
        // This check compares the span method with the frame driver, and CheckSceneMethods
        // compares the other two with the span method, so together they tie all three to the
        // driver. The second is left out when the first fails, which keeps the first message.
        std::string failure =
            CheckAgainstFrameDriver(assets, dataDirectory, size.width, size.height);
        if (failure.empty()) failure = CheckSceneMethods(assets, size.width, size.height, 0);
        Check(scene, failure);
    }
    // No frame driver check here: that one builds its draw lists with 0 extras.
    for (int32_t extras : OverdrawCounts) {
        Check("Overdraw/" + std::to_string(extras),
              CheckSceneMethods(assets, SceneSizes[0].width, SceneSizes[0].height, extras));
    }
    for (ScrollPath path : ScrollPaths) {
        Check(std::string("Scroll/") + ScrollPathName(path),
              CheckScrollMethods(assets, SceneSizes[0].width, SceneSizes[0].height, path));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Our own flags are taken out first, because ReportUnrecognizedArguments would otherwise
    // refuse them and end the run with status 2.
    std::string dataDirectory = TakeFlag(&argc, argv, "data");
    const std::string seriesFile = TakeFlag(&argc, argv, "series");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (dataDirectory.empty()) dataDirectory = "data";

    std::string reason;
    std::unique_ptr<BenchAssets> assets = BenchAssets::Load(dataDirectory, &reason);
    if (assets == nullptr) {
        std::fprintf(stderr, "bench_frames: %s in %s (make one with: demo-assets make DIR)\n",
                     reason.c_str(), dataDirectory.c_str());
        return 1;
    }
    theAssets = assets.get();
    // Must come before the benchmarks run, as they consult checkFailures when they start.
    RunChecks(*assets, dataDirectory);
    std::printf("equality checks: %s\n", checkFailures.empty()
                                             ? "every method draws the same frames"
                                             : "FAILED (see above)");

    RegisterAll();
    RatioTable table({{"DemoFrame", "sdl", "floor"},
                      {"Overdraw", "sdl", "floor"},
                      {"Scroll", "redraw", "floor"}});
    // The table gets a copy of the names, so RegisterAll has to have filled the list by now.
    table.SetOrder(registered);
    // The table collects its times through ReportRuns during this call; Print and WriteSeries have
    // nothing to show before it.
    benchmark::RunSpecifiedBenchmarks(&table);
    table.Print();
    if (!seriesFile.empty() &&
        !table.WriteSeries("Overdraw", {"span", "sdl", "naive", "floor"}, seriesFile)) {
        std::fprintf(stderr, "bench_frames: cannot write %s\n", seriesFile.c_str());
        return 1;
    }
    benchmark::Shutdown();
    // Both conditions are needed: if a filter leaves out the benchmarks of a failed scene, the
    // table counts no error, but checkFailures still holds one.
    return checkFailures.empty() && table.Errors() == 0 ? 0 : 1;
}
