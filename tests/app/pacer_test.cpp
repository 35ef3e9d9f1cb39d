// The pacer on a clock of its own: a frame that takes `work` ticks, a sleep
// that lasts what it is asked, and a system wait that either waits for the
// next refresh or returns at once.

#include "app/pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint64_t Second = 60000;  // 1000 ticks a 60 Hz refresh
uint64_t ticks = 0;
uint64_t slept = 0;
bool waitReallyWaits = false;

uint64_t Now() { return ticks; }
void Sleep(uint64_t duration) {
    ticks += duration;
    slept += duration;
}
void SystemWait() {
    // The composition runs at 60 Hz from tick 0.
    if (waitReallyWaits) ticks = (ticks / 1000 + 1) * 1000;
}

struct PacedRun {
    std::vector<uint64_t> starts;  // when the pacer let each next frame begin
    uint64_t slept;
};

// Frames of the given lengths, each paced after it is presented.
PacedRun RunFrames(const PacerClock& clock, int32_t rate, const std::vector<uint64_t>& work) {
    ticks = 5000;
    slept = 0;
    FramePacer pacer(clock, rate);
    PacedRun run;
    for (const uint64_t length : work) {
        ticks += length;
        pacer.WaitForNextFrame();
        run.starts.push_back(ticks);
    }
    run.slept = slept;
    return run;
}

std::vector<uint64_t> Gaps(const PacedRun& run) {
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < run.starts.size(); ++i)
        gaps.push_back(run.starts[i] - run.starts[i - 1]);
    return gaps;
}

TEST(FramePacerTest, FastFramesComeOnePeriodApartAtTheMonitorsRateOrSixty) {
    const struct {
        int32_t rate;
        uint64_t period;
    } cases[] = {{60, 1000}, {75, 800}, {0, 1000}, {1, 1000}};
    PacerClock clock{Now, Second, Sleep, nullptr};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const PacedRun run = RunFrames(clock, c.rate, {10, 10, 300, 10, 600});
        EXPECT_EQ(Gaps(run), std::vector<uint64_t>(4, c.period));
    }
}

TEST(FramePacerTest, LateFramesCatchUpWithinAPeriodAndStartAgainAfterMore) {
    PacerClock clock{Now, Second, Sleep, nullptr};
    // A frame of 1.5 periods is followed by one that makes up the half.
    EXPECT_EQ(Gaps(RunFrames(clock, 60, {10, 1500, 10, 10})),
              (std::vector<uint64_t>{1500, 500, 1000}));
    // After three periods (a pause) the schedule starts from the late frame.
    EXPECT_EQ(Gaps(RunFrames(clock, 60, {10, 3000, 10, 10})),
              (std::vector<uint64_t>{3000, 1000, 1000}));
}

TEST(FramePacerTest, ASystemWaitThatWaitsReplacesTheTimerAndOneThatDoesNotIsCoveredByIt) {
    PacerClock clock{Now, Second, Sleep, SystemWait};
    waitReallyWaits = true;
    const PacedRun composed = RunFrames(clock, 60, {10, 10, 600, 10});
    EXPECT_EQ(composed.slept, 0u) << "the system's wait already brought the next refresh";
    EXPECT_EQ(Gaps(composed), (std::vector<uint64_t>{1000, 1000, 1000}));

    // A present that took the whole period (a flip that waited for the
    // refresh) loses no refresh to the system's wait.
    const PacedRun flips = RunFrames(clock, 60, {1000, 1000, 1000, 1000});
    EXPECT_EQ(flips.slept, 0u);
    EXPECT_EQ(Gaps(flips), (std::vector<uint64_t>{1000, 1000, 1000}));

    waitReallyWaits = false;
    const PacedRun wine = RunFrames(clock, 60, {10, 10, 600, 10});
    EXPECT_GT(wine.slept, 0u);
    EXPECT_EQ(Gaps(wine), (std::vector<uint64_t>{1000, 1000, 1000}));
}

}  // namespace
