/*
 * Measures a running program from two sides: memory, read from /proc, and the time it spends
 * active without showing a new frame. StartWatch resets the state, then WatchPass and WatchFrame
 * update the same SoakWatch by turns. Passes add up the active time and take the memory samples,
 * and a new frame of the scene sets the time back to zero. GrowthAfterWarmUp is read at the end,
 * from the baseline and the highest sample that the passes left.
 */
#include "tests/soak/soak_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Loop passes can follow each other very quickly; this keeps the reading of /proc to about ten
// times a second.
constexpr std::chrono::milliseconds SampleEvery(100);

// Reads a small /proc file into buffer, zero-terminated; false when it cannot.
bool ReadProcFile(const char* path, char* buffer, size_t size) {
    const int file = open(path, O_RDONLY);
    if (file < 0) return false;
    // One byte is held back for the terminator. A longer file is cut to the buffer, so what the
    // caller looks for must stand near its start.
    const ssize_t got = read(file, buffer, size - 1);
    close(file);
    if (got <= 0) return false;
    buffer[got] = '\0';
    return true;
}

double Seconds(SoakClock::duration time) { return std::chrono::duration<double>(time).count(); }

void Report(const SoakWatch& watch, SoakClock::time_point now) {
    const int64_t elapsed = static_cast<int64_t>(Seconds(now - watch.start));
    std::printf("%s %lld:%02lld: %lld frames shown, resident %s\n", watch.program.c_str(),
                static_cast<long long>(elapsed / 60), static_cast<long long>(elapsed % 60),
                static_cast<long long>(watch.shown), Mebibytes(ResidentBytes()).c_str());
    std::fflush(stdout);
}

}  // namespace

// The second field of statm is the resident size in pages, hence the factor: 10000 pages of 4096
// bytes are 40960000 bytes.
int64_t ResidentBytes() {
    char text[128];
    if (!ReadProcFile("/proc/self/statm", text, sizeof text)) return -1;
    long long size = 0;
    long long resident = 0;
    if (std::sscanf(text, "%lld %lld", &size, &resident) != 2) return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

int64_t PeakResidentBytes() {
    char text[4096];
    if (!ReadProcFile("/proc/self/status", text, sizeof text)) return -1;
    const char* line = std::strstr(text, "VmHWM:");
    if (line == nullptr) return -1;
    // Skips the six characters of "VmHWM:"; strtoll passes over the blanks and stops at the unit.
    // The value is in units of 1024 bytes, so 20480 gives 20971520.
    return std::strtoll(line + 6, nullptr, 10) * 1024;
}

std::string Mebibytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

void StartWatch(SoakWatch& watch, const std::string& program, SoakClock::time_point now,
                SoakClock::duration warmUp, SoakClock::duration reportEvery) {
    watch = SoakWatch{};
    watch.program = program;
    watch.start = now;
    watch.warmedUp = now + warmUp;
    watch.nextSample = now;
    watch.lastPassAt = now;
    watch.reportEvery = reportEvery;
    watch.nextReport = now + reportEvery;
    watch.firstResident = ResidentBytes();
}

void WatchPass(SoakWatch& watch, SoakClock::time_point now, bool active, bool running,
               int32_t sweep, int32_t period) {
    // The remainder is taken twice because it can be negative in C++: with a period of 1280, a
    // step from 1279 to 0 gives -1279, then 1, so the wrap counts as one frame. The first pass has
    // no earlier sweep and counts nothing.
    if (running && watch.lastSweep >= 0 && period > 0) {
        // One frame at most per pass, so the counter moves by 0 or 1.
        watch.composed += ((sweep - watch.lastSweep) % period + period) % period;
    }
    if (running) watch.lastSweep = sweep;

    // Only the time with the focus counts: losing it for a while is no stall,
    // but neither does regaining it start the count again.
    const bool watching = active && running;
    // A stretch counts only when the program was active at both its ends. After a loss of focus
    // the sum is kept and goes on from where it stood.
    if (watching && watch.watching) {
        watch.activeWithoutFrame += now - watch.lastPassAt;
        // The flag makes a gap count as one stall however many passes it lasts; WatchFrame clears
        // it.
        if (watch.activeWithoutFrame > StallLimit && !watch.stalled) {
            watch.stalled = true;
            ++watch.stalls;
            std::printf("%s: active for %.1f s without a frame\n", watch.program.c_str(),
                        Seconds(watch.activeWithoutFrame));
            std::fflush(stdout);
        }
        watch.longestGap = std::max(watch.longestGap, watch.activeWithoutFrame);
    }
    watch.watching = watching;
    watch.lastPassAt = now;

    if (now >= watch.nextSample) {
        watch.nextSample = now + SampleEvery;
        const int64_t resident = ResidentBytes();
        if (now >= watch.warmedUp) {
            // The first sample at or after the end of the warm-up becomes the baseline. It also
            // enters the highest value below, so growth starts at 0.
            if (watch.baseline < 0) {
                watch.baseline = resident;
                std::printf("%s: resident %s after the warm-up of %.0f s\n", watch.program.c_str(),
                            Mebibytes(resident).c_str(), Seconds(watch.warmedUp - watch.start));
                std::fflush(stdout);
            }
            watch.highestAfterWarmUp = std::max(watch.highestAfterWarmUp, resident);
        }
    }
    if (now >= watch.nextReport) {
        // Moves by whole steps from the start, so reports do not drift. After a long wait, the
        // passes that follow print the overdue ones, one each.
        watch.nextReport += watch.reportEvery;
        Report(watch, now);
    }
}

void WatchFrame(SoakWatch& watch, SoakClock::time_point now, bool running, int32_t sweep) {
    // Frames before the scene runs (the window's first paint) and repaints of
    // the last frame (an exposure) are not frames of the scene.
    if (!running || sweep == watch.lastShownSweep) return;
    watch.lastShownSweep = sweep;
    ++watch.shown;
    if (watch.watching) {
        // Adds the part since the last pass, so that the longest gap reaches up to this frame.
        // Moving lastPassAt keeps the next pass from counting it twice: a pass at 0 ms, a frame at
        // 12 and a pass at 15 add 12, then 3.
        watch.activeWithoutFrame += now - watch.lastPassAt;
        watch.longestGap = std::max(watch.longestGap, watch.activeWithoutFrame);
        watch.lastPassAt = now;
    }
    watch.activeWithoutFrame = SoakClock::duration::zero();
    watch.stalled = false;
}

int64_t GrowthAfterWarmUp(const SoakWatch& watch) {
    if (watch.baseline < 0) return 0;
    return std::max<int64_t>(0, watch.highestAfterWarmUp - watch.baseline);
}
