/*
 * Feeds a running window random keys, pointer moves, focus changes, exposures and surface faults,
 * and counts what it sent. StartStorm comes first, because it seeds the engine and sets the first
 * due times. StormOnPass then sends input by the clock, through OneEvent, while StormOnFrame
 * injects surface faults by frame number. StormOnWait and CalmStorm both give the focus back, and
 * CalmStorm also lets go of the held keys. All of them work on one InputStorm, whose held flags
 * and focusLost must match what was last sent.
 */
#include "tests/soak/input_storm.h"

#include <algorithm>
#include <thread>

#include "platform/testing.h"

namespace {

using std::chrono::microseconds;

// Between two events on average; bursts put many into one pump.
constexpr int64_t MeanGapMicroseconds = 4000;
// How long the focus may stay away before the storm gives it back.
constexpr int64_t LongestAbsenceMicroseconds = 300000;
// Frames between two surface faults, at most.
constexpr int64_t LongestSurfaceFaultGap = 120;

// Both ends are included, and low must not exceed high. Every random choice draws from
// storm.random, so adding, removing or reordering a draw changes all that follows for the same
// seed.
int64_t Uniform(InputStorm& storm, int64_t low, int64_t high) {
    return std::uniform_int_distribution<int64_t>(low, high)(storm.random);
}

bool Chance(InputStorm& storm, double probability) {
    return std::bernoulli_distribution(probability)(storm.random);
}

void Press(InputStorm& storm, int k) {
    TestKey(StormKeys[k], KeyAction::Press);
    storm.held[k] = true;
    ++storm.counts.keyPresses;
}

void Release(InputStorm& storm, int k) {
    TestKey(StormKeys[k], KeyAction::Release);
    storm.held[k] = false;
    ++storm.counts.keyReleases;
}

// A key that is up gets pressed; a held one repeats with probability 0.3 and is released
// otherwise. The second draw covers the whole table, so indices 0 to 3 can come from it as well.
void PlayKey(InputStorm& storm) {
    // Arrows more often than the rest: they move the view to its limits.
    const int k = Chance(storm, 0.6) ? static_cast<int>(Uniform(storm, 0, 3))
                                     : static_cast<int>(Uniform(storm, 0, StormKeyCount - 1));
    if (!storm.held[k]) {
        Press(storm, k);
    } else if (Chance(storm, 0.3)) {
        TestKey(StormKeys[k], KeyAction::Repeat);
        ++storm.counts.keyRepeats;
    } else {
        Release(storm, k);
    }
}

void AllKeys(InputStorm& storm) {
    // Key 0 stands for the whole set. If it is up, every key is pressed, including those already
    // held; if it is held, all are released with probability 0.7 and pressed again otherwise.
    const bool down = !storm.held[0] || Chance(storm, 0.3);
    for (int k = 0; k < StormKeyCount; ++k) {
        if (down) {
            Press(storm, k);
        } else {
            Release(storm, k);
        }
    }
    ++(down ? storm.counts.allKeysDown : storm.counts.allKeysUp);
}

int32_t AtLimit(InputStorm& storm) {
    constexpr int32_t limits[] = {0,      -1,    65535,  65536,     -65536,    32767,
                                  -32768, 70000, -70000, INT32_MAX, INT32_MIN, 1 << 20};
    // Uniform includes its upper end, hence the minus one: twelve entries give indices 0 to 11.
    return limits[Uniform(storm, 0, sizeof limits / sizeof limits[0] - 1)];
}

// Kinds 0 to 5 stay in the client area, 6 and 7 range up to 30000 pixels beyond it, and 8 and 9
// use extreme values. StormOnPass must have stored the client size first, and both sides must be
// at least 1 for the inclusive ranges to be valid. The extreme kind decides for each axis
// separately, so one coordinate can be ordinary while the other is at a limit.
void MovePointer(InputStorm& storm, HWND window) {
    const int64_t kind = Uniform(storm, 0, 9);
    int32_t x;
    int32_t y;
    if (kind < 6) {
        x = static_cast<int32_t>(Uniform(storm, 0, storm.windowWidth - 1));
        y = static_cast<int32_t>(Uniform(storm, 0, storm.windowHeight - 1));
        ++storm.counts.pointerInside;
    } else if (kind < 8) {
        x = static_cast<int32_t>(Uniform(storm, -30000, storm.windowWidth + 30000));
        y = static_cast<int32_t>(Uniform(storm, -30000, storm.windowHeight + 30000));
        ++storm.counts.pointerOutside;
    } else {
        x = Chance(storm, 0.5) ? AtLimit(storm) : static_cast<int32_t>(Uniform(storm, 0, 100));
        y = Chance(storm, 0.5) ? AtLimit(storm) : static_cast<int32_t>(Uniform(storm, 0, 100));
        ++storm.counts.pointerAtLimits;
    }
    TestMovePointer(window, x, y);
}

// Lost and regained, several times within one pump; now and then left lost
// for a while.
void FocusBurst(InputStorm& storm, HWND window, SoakClock::time_point now) {
    const int64_t changes = Uniform(storm, 1, 6);
    for (int64_t i = 0; i < changes; ++i) {
        TestFocus(window, FocusChange::Lost);
        TestFocus(window, FocusChange::Gained);
    }
    storm.counts.focusLosses += changes;
    // Leaves the focus away for 1 to 300 ms. Only the return time is noted here; StormOnPass or
    // StormOnWait sends the matching gain.
    if (Chance(storm, 0.3)) {
        TestFocus(window, FocusChange::Lost);
        ++storm.counts.focusLosses;
        storm.focusLost = true;
        storm.regainFocusAt = now + microseconds(Uniform(storm, 1000, LongestAbsenceMicroseconds));
    }
    ++storm.counts.focusBursts;
}

// Out of 100 draws, 45 play one key, 2 move all keys, 40 move the pointer, 5 are for focus and 8
// expose the window.
void OneEvent(InputStorm& storm, HWND window, SoakClock::time_point now) {
    const int64_t kind = Uniform(storm, 0, 99);
    if (kind < 45) {
        PlayKey(storm);
    } else if (kind < 47) {
        AllKeys(storm);
    } else if (kind < 87) {
        MovePointer(storm, window);
    } else if (kind < 92) {
        // No burst while the focus is away: its gains would end the absence early and leave
        // focusLost wrong. The draw then sends nothing.
        if (!storm.focusLost) FocusBurst(storm, window, now);
    } else {
        TestExpose(window);
        ++storm.counts.exposures;
    }
}

}  // namespace

void StartStorm(InputStorm& storm, uint64_t seed, bool fullScreen, SoakClock::time_point now) {
    // Seeding has to precede the Uniform call below, or the first surface fault would not follow
    // from the seed.
    storm.random.seed(seed);
    storm.fullScreen = fullScreen;
    storm.nextEvent = now;
    storm.nextSurfaceFault = Uniform(storm, 1, LongestSurfaceFaultGap);
}

void StormOnPass(InputStorm& storm, SoakClock::time_point now, HWND window) {
    if (window == nullptr) return;
    if (!TestClientSize(window, &storm.windowWidth, &storm.windowHeight)) return;
    // Checked before the test for a due event, so an absence ends on time even when no event is
    // due.
    if (storm.focusLost && now >= storm.regainFocusAt) {
        TestFocus(window, FocusChange::Gained);
        storm.focusLost = false;
    }
    if (now < storm.nextEvent) return;
    // Mostly one event at a time; sometimes a burst of them in one pump.
    const int64_t burst = Chance(storm, 0.05) ? Uniform(storm, 2, 40) : 1;
    for (int64_t i = 0; i < burst; ++i) OneEvent(storm, window, now);
    // The gap is added to the planned time, not to the current one, and the result is raised to
    // now if it lies in the past. With an event planned at 0, a gap of 4000 and a pass at 10000,
    // the next is due at 10000, not 4000.
    const double gap =
        std::exponential_distribution<double>(1.0 / MeanGapMicroseconds)(storm.random);
    // After a slow pass the storm does not try to catch up.
    storm.nextEvent = std::max(storm.nextEvent + microseconds(static_cast<int64_t>(gap)), now);
}

// Sleeps out the rest of an absence on the calling thread, or not at all if its end has passed.
// The gain is sent even when the storm had not taken the focus.
void StormOnWait(InputStorm& storm, HWND window) {
    if (window == nullptr) return;
    if (storm.focusLost) std::this_thread::sleep_until(storm.regainFocusAt);
    TestFocus(window, FocusChange::Gained);
    storm.focusLost = false;
}

void StormOnFrame(InputStorm& storm, int64_t frame) {
    // Compares with "less than", so a fault still happens if its exact frame number is skipped.
    // The next gap counts from the frame that took the fault.
    if (!storm.fullScreen || frame < storm.nextSurfaceFault) return;
    if (Chance(storm, 0.5)) {
        TestLoseSurfaces();
        ++storm.counts.lostSurfaces;
    } else {
        TestFailNextLock();
        ++storm.counts.failedLocks;
    }
    storm.nextSurfaceFault = frame + Uniform(storm, 1, LongestSurfaceFaultGap);
}

// Held keys are released even without a window, since key events do not need one.
void CalmStorm(InputStorm& storm, HWND window) {
    for (int k = 0; k < StormKeyCount; ++k) {
        if (storm.held[k]) Release(storm, k);
    }
    if (window != nullptr) TestFocus(window, FocusChange::Gained);
    storm.focusLost = false;
}

// Losses can outnumber bursts: four changes followed by a lasting loss add five losses to a single
// burst. The surface counters appear only for full screen, the one mode in which StormOnFrame
// raises them.
std::string DescribeFaults(const FaultCounts& c, bool fullScreen) {
    std::string text =
        "key presses " + std::to_string(c.keyPresses) + ", key repeats " +
        std::to_string(c.keyRepeats) + ", key releases " + std::to_string(c.keyReleases) +
        ", all keys down at once " + std::to_string(c.allKeysDown) + ", all keys up at once " +
        std::to_string(c.allKeysUp) + ", pointer moves inside " + std::to_string(c.pointerInside) +
        ", outside " + std::to_string(c.pointerOutside) + ", at the 16-bit limits " +
        std::to_string(c.pointerAtLimits) + ", focus bursts " + std::to_string(c.focusBursts) +
        " (" + std::to_string(c.focusLosses) + " losses), exposures " + std::to_string(c.exposures);
    if (fullScreen) {
        text += ", lost surfaces " + std::to_string(c.lostSurfaces) + ", failed locks " +
                std::to_string(c.failedLocks);
    }
    return text;
}
