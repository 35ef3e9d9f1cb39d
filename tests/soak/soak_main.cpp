// demo_soak_ddraw and demo_soak_gdi: one program, headless, for a given time
// under a random storm of input injected through the layer's test hooks, then
// ESC.
//   demo_soak_<program> [--seconds N] [--seed S]
// Status 0 when the program ended by ESC with status 0, showed frames
// whenever it was active, kept its resident memory flat after the warm-up and
// left no platform object behind; else 1 with the reasons. Built with
// AddressSanitizer, LeakSanitizer looks for leaks at exit and fails the run
// with its own status.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/devices.h"
#include "app/frame_driver.h"
#include "app/shell.h"
#include "platform/core/lifetime.h"
#include "platform/testing.h"
#include "programs/program_start.h"
#include "programs/this_program.h"
#include "tests/soak/input_storm.h"
#include "tests/soak/soak_watch.h"
#include "tools/art/default_data.h"

namespace {

using std::chrono::seconds;

// Once the warm-up is over, resident memory may not grow by more than this.
constexpr int64_t GrowthLimitBytes = 2 << 20;
constexpr SoakClock::duration LongestWarmUp = seconds(10);
constexpr SoakClock::duration ReportEvery = seconds(60);
// ESC ends the program in two frames; this only bounds a hang.
constexpr SoakClock::duration EscapeLimit = seconds(5);

struct Options {
    double seconds = 600;
    uint64_t seed = 0;
    // Kept apart from the value, so that "--seed 0" counts as a given seed and is not replaced by
    // the clock.
    bool seedGiven = false;
};

// The run moves one way through three stages: the storm until end, then ESC with escaped set, then
// a forced quit if ESC has no effect. OnPass makes each change, and main reads the flags
// afterwards to tell a proper ending from an early or a forced one.
struct Soak {
    SoakClock::time_point end;
    bool escaped = false;
    SoakClock::time_point escapedAt;
    bool quitRequested = false;  // ESC did not end it in time
    InputStorm storm;
    SoakWatch watch;
};

// The hooks' callbacks reach the soak here, so they capture nothing.
Soak soak;

bool SceneRuns() { return demoState.state == FrameState::Run; }

// How many values the sweep counter takes before it wraps: a display 640 wide gives 1280. Without
// a display it is 0, which WatchPass takes as a sign not to count composed frames.
int32_t SweepPeriod() { return display != nullptr ? 2 * display->width : 0; }

// Drives the whole run from the program's own loop. The watch comes first, so that it records the
// state as this pass found it, before the storm or the ending injects anything.
void OnPass(int64_t) {
    const SoakClock::time_point now = SoakClock::now();
    WatchPass(soak.watch, now, active != 0, SceneRuns(), demoState.sweep, SweepPeriod());
    const HWND window = TestNewestWindow();
    if (!soak.escaped) {
        if (now < soak.end) {
            StormOnPass(soak.storm, now, window);
            return;
        }
        // The keys have to be up and the focus back before ESC is pressed: an inactive program
        // waits in its loop, and a focus still owed by the storm could hold up the ending.
        CalmStorm(soak.storm, window);
        TestKey(VK_ESCAPE, KeyAction::Press);
        soak.escaped = true;
        soak.escapedAt = now;
    } else if (!soak.quitRequested && now - soak.escapedAt > EscapeLimit) {
        // Set before the request so that it is made once, and kept so that main reports a failure
        // even when the program then ends with status 0.
        soak.quitRequested = true;
        TestRequestQuit();
    }
}

void OnWait(int64_t) { StormOnWait(soak.storm, TestNewestWindow()); }

void OnFrame(int64_t frame) {
    // The frame that saw ESC is shown in the stop state.
    const bool sceneFrame = SceneRuns() || demoState.state == FrameState::Stop;
    // The watch still gets frames after ESC, but the storm does not, so no new surface fault is
    // set off while the program is ending.
    WatchFrame(soak.watch, SoakClock::now(), sceneFrame, demoState.sweep);
    if (!soak.escaped) StormOnFrame(soak.storm, frame);
}

// Reads the arguments as pairs of a name and a value. A later pair overrides an earlier one, and
// anything unknown makes the whole call fail, which main answers with the usage line and status 2.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Both options need a value, so a name in last place fails here and argv[++i] below stays
        // inside the array.
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        if (name == "--seconds") {
            options->seconds = std::strtod(argv[++i], &end);
            // Text left after the number, as in "10x", is refused. The test is written as a
            // negation so that NaN, which strtod accepts and which compares false with everything,
            // is refused as well.
            if (*end != '\0' || !(options->seconds > 0)) return false;
        } else if (name == "--seed") {
            options->seed = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0') return false;
            options->seedGiven = true;
        } else {
            return false;
        }
    }
    return true;
}

std::string Plural(int64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--seed S]\n", argv[0]);
        return 2;
    }
    // Without a seed each run takes its own from the clock. It is printed at the start and again
    // after a failure, so that the same random stream can be asked for with --seed.
    if (!options.seedGiven) {
        options.seed =
            static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    }
    // Headless, and frames as fast as they come.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_VSYNC", "0", 1);

    // A writable array, because mkdtemp replaces the six X characters in place; afterwards it
    // holds the name of the new directory.
    char pattern[] = "/tmp/demo-soak-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fprintf(stderr, "%s: cannot make a directory for the data set\n", argv[0]);
        return 1;
    }
    const std::string data = pattern;
    std::string reason;
    if (!MakeDefaultData(data.c_str(), &reason)) {
        std::fprintf(stderr, "%s: cannot make the data set in %s: %s\n", argv[0], data.c_str(),
                     reason.c_str());
        return 1;
    }

    const bool fullScreen = thisProgram.kind == ProgramKind::FullScreen;
    const auto duration = std::chrono::duration_cast<SoakClock::duration>(
        std::chrono::duration<double>(options.seconds));
    // A quarter of the run, held to ten seconds: 20 s gives a warm-up of 5 s, while the default
    // 600 s would give 150 s and gets 10 s. Even a short soak thus keeps most of its time for
    // samples after the baseline.
    const SoakClock::duration warmUp = std::min(LongestWarmUp, duration / 4);
    std::printf("soak of %s for %.0f s, seed %llu\n", programName, options.seconds,
                static_cast<unsigned long long>(options.seed));
    // Flushed now, so that the seed is on record even if the run crashes or is killed later.
    std::fflush(stdout);

    // One reading of the clock serves the end, the storm and the watch, so that their times share
    // an origin.
    const SoakClock::time_point start = SoakClock::now();
    soak.end = start + duration;
    StartStorm(soak.storm, options.seed, fullScreen, start);
    StartWatch(soak.watch, programName, start, warmUp, ReportEvery);
    // WinMain returns only when the program has ended, so the hooks, and the storm and watch they
    // use, must be ready before it is called.
    TestOnPeek(OnPass);
    TestOnWait(OnWait);
    TestOnPresent(OnFrame);
    shellSettings = ShellSettingsFor(thisProgram);
    dataDirectory = data;
    char commandLine[] = "";
    const int status = WinMain(ProgramInstance(), nullptr, commandLine, 0);
    const SoakClock::time_point finished = SoakClock::now();
    const LayerCounts counts = TestCounts();  // EndProgram zeroes them
    // Taken out before EndProgram, so that nothing done while shutting down reaches the watch or
    // the storm.
    TestOnPeek(nullptr);
    TestOnWait(nullptr);
    TestOnPresent(nullptr);
    EndProgram();
    std::error_code ignored;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not change the result of the soak.
    std::filesystem::remove_all(data, ignored);

    // Every check runs and adds its reason, so one long run reports all that went wrong and not
    // just the first thing.
    std::vector<std::string> failures;
    if (status != 0) failures.push_back("WinMain returned " + std::to_string(status));
    if (!soak.escaped) failures.push_back("the program ended before the soak was over");
    if (soak.quitRequested) failures.push_back("ESC did not end the program");
    if (demoState.state != FrameState::Stop) failures.push_back("the stop step did not run");
    if (soak.watch.shown == 0) failures.push_back("no frame was shown");
    if (soak.watch.stalls > 0) {
        failures.push_back(Plural(soak.watch.stalls, "stall", "stalls") +
                           ": active without a frame for longer than " +
                           std::to_string(StallLimit.count()) + " ms");
    }
    // With a baseline of 40.0 MiB and a highest sample of 42.5 MiB the growth is 2.5 MiB, above
    // the limit of 2.0 MiB, and the soak fails.
    const int64_t growth = GrowthAfterWarmUp(soak.watch);
    if (growth > GrowthLimitBytes) {
        failures.push_back("resident memory grew by " + Mebibytes(growth) +
                           " after the warm-up, more than " + Mebibytes(GrowthLimitBytes));
    }
    // These counts were taken before EndProgram, so they show what was still alive when WinMain
    // returned.
    if (counts.liveSurfaces != 0 || counts.liveDirectDraws != 0 ||
        counts.liveDirectDrawPalettes != 0 || counts.liveLogicalPalettes != 0) {
        failures.push_back("platform objects left: " + std::to_string(counts.liveSurfaces) +
                           " surfaces, " + std::to_string(counts.liveDirectDraws) +
                           " DirectDraw objects, " + std::to_string(counts.liveDirectDrawPalettes) +
                           " DirectDraw palettes, " + std::to_string(counts.liveLogicalPalettes) +
                           " logical palettes");
    }
    if (soak.storm.counts.lostSurfaces > 0 && counts.restores == 0)
        failures.push_back("lost surfaces were never restored");

    const double ran = std::chrono::duration<double>(finished - start).count();
    std::printf(
        "%s: %.1f s, %lld frames shown (%.0f a second), %lld composed, at most %.0f ms "
        "active without a frame\n",
        programName, ran, static_cast<long long>(soak.watch.shown),
        static_cast<double>(soak.watch.shown) / ran, static_cast<long long>(soak.watch.composed),
        std::chrono::duration<double, std::milli>(soak.watch.longestGap).count());
    std::printf(
        "%s: resident memory %s at the start, %s after the warm-up, %s at most after it "
        "(growth %s, limit %s), peak %s\n",
        programName, Mebibytes(soak.watch.firstResident).c_str(),
        Mebibytes(soak.watch.baseline).c_str(), Mebibytes(soak.watch.highestAfterWarmUp).c_str(),
        Mebibytes(growth).c_str(), Mebibytes(GrowthLimitBytes).c_str(),
        Mebibytes(PeakResidentBytes()).c_str());
    std::printf("%s: faults injected: %s\n", programName,
                DescribeFaults(soak.storm.counts, fullScreen).c_str());
    if (fullScreen) {
        std::printf("%s: the layer saw %lld restores, %lld failed locks, %lld flips\n", programName,
                    static_cast<long long>(counts.restores),
                    static_cast<long long>(counts.failedLocks),
                    static_cast<long long>(counts.flips));
    }
    if (failures.empty()) {
        std::printf("%s: soak passed\n", programName);
    } else {
        for (const std::string& failure : failures)
            std::printf("%s: soak FAILED: %s\n", programName, failure.c_str());
        std::printf("%s: seed %llu\n", programName, static_cast<unsigned long long>(options.seed));
    }
    return failures.empty() ? 0 : 1;
}
