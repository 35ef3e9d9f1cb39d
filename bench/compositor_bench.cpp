// Composing the demo's frame in the span buffer, against the floor: copying
// the frame's 307,200 bytes once with std::memcpy, measured in the same run.
// ResolveRows copies each span with std::memcpy; the four-byte-word loop it
// replaced is kept here, checked to write the same bytes, and measured beside
// it, so that the choice stays justified on the machine at hand.
//
// The frame: 480 one-row opaque images at priority 0 from a ring 656 bytes
// wide that scrolls one row and one column per frame; two 160 x 120 sprites
// sweeping in opposite directions (100, and the mirror image at 1); a 7 x 3
// block of 51 x 62 sprites at 47..53 by column that wanders; four more
// 51 x 62 sprites fixed at 1, 50, 100 and 127. The sprites are 30-50 %
// transparent.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "display/memory/memory_display.h"
#include "render/rle_sprite.h"

namespace {

constexpr int32_t FrameWidth = 640;
constexpr int32_t FrameHeight = 480;
constexpr size_t FrameBytes = size_t{FrameWidth} * FrameHeight;
// The 16 columns beyond the frame leave room to scroll: at the largest offset, 15, a row reads
// columns 15 to 654.
constexpr int32_t RingWidth = 656;
constexpr int32_t RingRows = 496;
constexpr uint8_t Key = 0;

// Fixed seeds give the same pictures on each run, so timings can be compared. The state wraps at
// 32 bits; its low 8 bits are dropped because the low bits of such a generator repeat after short
// periods.
struct Lcg {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// A filled ellipse with round holes: one to three opaque runs a row, like a
// drawn figure, and 30-50 % of the pixels transparent.
std::vector<uint8_t> SpritePixels(int32_t w, int32_t h, uint32_t seed) {
    Lcg random{seed};
    struct Hole {
        double x, y, radius;
    };
    // Hole radii follow the shorter side, so the holes stay round in a wide sprite: 160 x 120
    // gives radii of 20.4, 22.8 and 13.2 pixels.
    const double minorRadius = std::min(w, h) / 2.0;
    const Hole holes[] = {{w * 0.35, h * 0.30, minorRadius * 0.34},
                          {w * 0.62, h * 0.62, minorRadius * 0.38},
                          {w * 0.30, h * 0.75, minorRadius * 0.22}};
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            // Measured from the pixel's centre and scaled so that the sprite's edges lie at -1 and
            // 1; the ellipse is then a unit circle.
            const double dx = (x + 0.5 - w / 2.0) / (w / 2.0);
            const double dy = (y + 0.5 - h / 2.0) / (h / 2.0);
            bool opaque = dx * dx + dy * dy <= 1.0;
            for (const Hole& hole : holes) {
                const double hx = x + 0.5 - hole.x, hy = y + 0.5 - hole.y;
                if (hx * hx + hy * hy <= hole.radius * hole.radius) opaque = false;
            }
            // The colours drawn are 1 to 255, so an opaque pixel cannot take the key's value 0 and
            // turn transparent.
            pixels[static_cast<size_t>(y) * w + x] =
                opaque ? static_cast<uint8_t>(1 + random.Next(255)) : Key;
        }
    }
    return pixels;
}

double TransparentShare(const std::vector<uint8_t>& pixels) {
    return double(std::count(pixels.begin(), pixels.end(), Key)) / double(pixels.size());
}

// Owns its three encoded sprites through plain pointers. Pass it by reference, as the benchmarks
// do: a copy would release the same sprites a second time.
struct Scene {
    std::vector<uint8_t> ring;
    std::vector<uint8_t> smallPixels;
    std::vector<uint8_t> largePixels;
    RleSprite* small;
    RleSprite* large;
    RleSprite* largeMirrored;

    Scene()
        : ring(size_t{RingWidth} * RingRows),
          smallPixels(SpritePixels(51, 62, 7)),
          largePixels(SpritePixels(160, 120, 11)) {
        Lcg random{3};
        for (uint8_t& pixel : ring) pixel = static_cast<uint8_t>(random.Next(256));
        small = EncodeSprite(smallPixels.data(), 51, 62, Key);
        large = EncodeSprite(largePixels.data(), 160, 120, Key);
        largeMirrored = EncodeSpriteMirrored(largePixels.data(), 160, 120, Key);
    }
    ~Scene() {
        ReleaseSprite(small);
        ReleaseSprite(large);
        ReleaseSprite(largeMirrored);
    }

    // The frame number alone decides what is drawn, so a frame can be composed again exactly. It
    // must not be negative, or the remainders would give offsets before the ring.
    void Compose(SpanDisplay& display, int32_t frame) const {
        display.BeginFrame();
        const int32_t scrollX = frame % (RingWidth - FrameWidth);
        for (int32_t y = 0; y < FrameHeight; ++y) {
            const uint8_t* row =
                ring.data() + static_cast<size_t>((y + frame) % RingRows) * RingWidth + scrollX;
            display.DrawImage(0, y, row, FrameWidth, 1, 0);
        }
        // Runs from -160, just off the left edge, to 639, the last column, so clipping at both
        // sides is part of the work. The mirror image goes the other way: in frame 37 the two
        // stand at -49 and 529.
        const int32_t sweep = (frame * 3) % (FrameWidth + 160) - 160;
        display.DrawSprite(sweep, 8, large, 100);
        display.DrawSprite(FrameWidth - 160 - sweep, 140, largeMirrored, 1);
        const int32_t blockX = 40 + frame % 240;
        const int32_t blockY = 160 + (frame / 2) % 120;
        // Priority follows the column, not the drawing order: i = 9 is column 2 of row 1, at
        // priority 49.
        for (int32_t i = 0; i < 21; ++i)
            display.DrawSprite(blockX + (i % 7) * 51, blockY + (i / 7) * 62, small,
                               static_cast<int8_t>(47 + i % 7));
        display.DrawSprite(20, 300, small, 1);
        display.DrawSprite(300, 100, small, 50);
        display.DrawSprite(500, 60, small, 100);
        display.DrawSprite(FrameWidth - 51, FrameHeight - 62, small, 127);
    }
};

// Built on the first call and kept until exit. The callers fetch it before their timed loops, so
// building it is not measured.
const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// The per-span copy as first written: n / 4 four-byte words, then the 0..3
// bytes left, one by one.
void ResolveRowsByWords(const SpanDisplay& display, uint8_t* destination, int32_t rowStride) {
    for (int32_t row = 0; row < display.height; ++row) {
        uint8_t* line = destination + static_cast<size_t>(row) * rowStride;
        int32_t x = 0;
        // A span stores its end but takes its start from the span before it. The spans must cover
        // the row without gaps, since the loop stops at the width and does not test for null: ends
        // of 100 and 640 copy 100 and then 540 bytes.
        for (const Span* span = display.rows[row]; x < display.width; span = span->next) {
            const int32_t n = span->end - x;
            uint8_t* to = line + x;
            const uint8_t* from = span->source;
            // Eleven bytes go as two words and three single bytes. Going through memcpy keeps the
            // word access valid at unaligned addresses.
            for (int32_t word = 0; word < n / 4; ++word, to += 4, from += 4) {
                uint32_t value;
                std::memcpy(&value, from, 4);
                std::memcpy(to, &value, 4);
            }
            for (int32_t rest = 0; rest < n % 4; ++rest) *to++ = *from++;
            x = span->end;
        }
    }
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FrameBytes, 1), to(FrameBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        // These two calls keep the compiler from dropping a copy whose result is not read.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t{FrameBytes});
}
BENCHMARK(BM_FrameMemcpy);

void BM_ComposeAndResolve(benchmark::State& state) {
    const Scene& scene = TheScene();
    MemoryDisplay display(FrameWidth, FrameHeight);
    int32_t frame = 0;
    for (auto _ : state) {
        // The frame advances on each pass, so the time averages over many sprite positions and
        // clippings.
        scene.Compose(display, frame++);
        display.Present();
        benchmark::DoNotOptimize(display.frame);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t{FrameBytes});
    // Counted after the timed loop. Blocks before the current one count as full, and the current
    // one adds the spans used in it.
    int32_t fullBlocks = 0;
    for (const SpanBlock* block = display.pool->first; block != display.pool->current;
         block = block->next)
        ++fullBlocks;
    state.counters["spans"] = double(fullBlocks) * SpanBlockSpans + display.pool->count;
}
BENCHMARK(BM_ComposeAndResolve);

// Present is left out, so the gap to BM_ComposeAndResolve shows roughly what resolving costs.
void BM_ComposeOnly(benchmark::State& state) {
    const Scene& scene = TheScene();
    MemoryDisplay display(FrameWidth, FrameHeight);
    int32_t frame = 0;
    for (auto _ : state) {
        scene.Compose(display, frame++);
        benchmark::DoNotOptimize(display.rows);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeOnly);

// One frame is composed before the loop and resolved again and again, so composing is not timed.
// Taking the resolver as a template argument puts both versions through the same loop.
template <void (*Resolve)(const MemoryDisplay&, uint8_t*)>
void ResolveBenchmark(benchmark::State& state) {
    MemoryDisplay display(FrameWidth, FrameHeight);
    TheScene().Compose(display, 37);
    std::vector<uint8_t> to(FrameBytes);
    for (auto _ : state) {
        Resolve(display, to.data());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t{FrameBytes});
}

// Adapts the member function to the signature the template takes; the stride equals the width, so
// lines are packed without padding.
void ResolveMemcpyPerSpan(const MemoryDisplay& display, uint8_t* to) {
    display.ResolveRows(to, FrameWidth);
}
void ResolveFourByteWords(const MemoryDisplay& display, uint8_t* to) {
    ResolveRowsByWords(display, to, FrameWidth);
}
// PrintRatio looks times up by these names, so the strings in main must change with them.
BENCHMARK(ResolveBenchmark<ResolveMemcpyPerSpan>)->Name("BM_Resolve/memcpy_per_span");
BENCHMARK(ResolveBenchmark<ResolveFourByteWords>)->Name("BM_Resolve/four_byte_words");

// The console report as usual, plus one time per benchmark for the ratios
// printed at the end: the median when repetitions give one, otherwise the
// best run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour codes are used only when standard output is a terminal, which keeps redirected output
    // plain.
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // Runs the usual console report first, then notes the times for the ratios.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            // The adjusted time is in the run's own unit; dividing by units per second and
            // multiplying by 1e9 gives nanoseconds: 2.5 us is 2.5 x 1e9 / 1e6 = 2500.
            const double nanoseconds =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Aggregates such as the mean or the deviation arrive as runs too. They must not
            // compete for the best time, so all but the median are skipped.
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians[name] = nanoseconds;
                continue;
            }
            auto found = best.find(name);
            if (found == best.end() || nanoseconds < found->second) best[name] = nanoseconds;
        }
    }

    void PrintRatio(const char* label, const std::string& name, const std::string& peer) const {
        const double a = TimeOf(name), b = TimeOf(peer);
        // A time of 0 means the benchmark did not run, for instance because a filter left it out.
        // No ratio is printed then, which also avoids dividing by zero.
        if (a <= 0 || b <= 0) return;
        std::printf("%-50s %9.0f ns = %6.2f x %s (%.0f ns)\n", label, a, a / b, peer.c_str(), b);
    }

private:
    double TimeOf(const std::string& name) const {
        auto median = medians.find(name);
        if (median != medians.end()) return median->second;
        auto found = best.find(name);
        return found == best.end() ? 0 : found->second;
    }

    std::map<std::string, double> best;
    std::map<std::string, double> medians;
};

// The word loop must write exactly what ResolveRows writes, or its figure
// means nothing.
bool ResolversAgree() {
    MemoryDisplay display(FrameWidth, FrameHeight);
    std::vector<uint8_t> byWords(FrameBytes);
    for (int32_t frame = 0; frame < 64; frame += 7) {
        TheScene().Compose(display, frame);
        display.Present();
        ResolveRowsByWords(display, byWords.data(), FrameWidth);
        if (std::memcmp(byWords.data(), display.frame, FrameBytes) != 0) {
            std::fprintf(stderr, "four-byte words and ResolveRows differ in frame %d\n", frame);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the flags it knows out of argv, so whatever the next call still finds is
    // reported as an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Done before measuring: a mismatch ends the program with status 1 and no timings.
    if (!ResolversAgree()) return 1;
    const Scene& scene = TheScene();
    std::printf("sprites: 51 x 62 %.0f %% transparent, 160 x 120 %.0f %% transparent\n",
                100 * TransparentShare(scene.smallPixels),
                100 * TransparentShare(scene.largePixels));
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratios must wait until the run is over, because the reporter collects its times while
    // the benchmarks report.
    reporter.PrintRatio("frame (compose + resolve) against memcpy", "BM_ComposeAndResolve",
                        "BM_FrameMemcpy");
    reporter.PrintRatio("compose only against memcpy", "BM_ComposeOnly", "BM_FrameMemcpy");
    reporter.PrintRatio("resolve, four-byte words against memcpy per span",
                        "BM_Resolve/four_byte_words", "BM_Resolve/memcpy_per_span");
    reporter.PrintRatio("resolve, memcpy per span against frame memcpy",
                        "BM_Resolve/memcpy_per_span", "BM_FrameMemcpy");
    benchmark::Shutdown();
    return 0;
}
