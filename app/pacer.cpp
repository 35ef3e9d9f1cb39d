#include "app/pacer.h"

FramePacer::FramePacer(const PacerClock& clock, int32_t refreshRate)
    : clock_(clock), period_(clock.ticksPerSecond / uint64_t(refreshRate > 1 ? refreshRate : 60)) {}

void FramePacer::WaitForNextFrame() {
    if (due_ == 0) {
        if (clock_.systemWait != nullptr) clock_.systemWait();
        due_ = clock_.now();
        return;
    }
    // Within an eighth of a period of the next refresh counts as there: a
    // present that waited for the refresh itself (a flip) or a frame that took
    // the period is not made to wait for another one.
    const uint64_t slack = period_ / 8;
    const uint64_t next = due_ + period_;
    uint64_t now = clock_.now();
    if (now + slack >= next) {
        // Late by less than a period, the next frame makes it up; by more,
        // the schedule starts again from now.
        due_ = now > next + period_ ? now : next;
        return;
    }
    // The system's wait counts when it really waited (Wine's returns at once,
    // and the timer takes over); the next composition then sets the schedule.
    if (clock_.systemWait != nullptr) {
        clock_.systemWait();
        now = clock_.now();
        if (now + slack >= next) {
            due_ = now;
            return;
        }
    }
    clock_.sleep(next - now);
    // Counting from when the frame was due, not from when the sleep ended,
    // keeps the rate exact when sleeps wake a little early or late.
    now = clock_.now();
    due_ = now > next + period_ ? now : next;
}
