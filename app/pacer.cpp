#include "app/pacer.h"

FramePacer::FramePacer(const PacerClock& clock, int32_t refreshRate)
    : clock_(clock), period_(clock.ticksPerSecond / uint64_t(refreshRate > 1 ? refreshRate : 60)) {}

void FramePacer::WaitForNextFrame() {
    if (due_ == 0) {
        if (clock_.systemWait != nullptr) clock_.systemWait();
        due_ = clock_.now();
        return;
    }
    uint64_t now = clock_.now();
    // The system's wait counts when it brought the frame to within a quarter
    // period of its time: one that returns at once (Wine) leaves it early, and
    // the timer takes over.
    if (clock_.systemWait != nullptr) {
        clock_.systemWait();
        now = clock_.now();
        if (now - due_ >= period_ - period_ / 4) {
            due_ = now;
            return;
        }
    }
    const uint64_t next = due_ + period_;
    if (now < next) {
        clock_.sleep(next - now);
        now = clock_.now();
    }
    // Counting from when the frame was due, not from when the sleep ended,
    // keeps the rate exact when sleeps wake a little early or late.
    due_ = now > next + period_ ? now : next;
}
