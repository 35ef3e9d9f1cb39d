/*
 * Gives the frame pacer its Win32 clock: SystemPacerClock stores the counter's frequency, then
 * hands out the functions above it as callbacks.
 */
#include "programs/windows_refresh.h"

#include "platform/win32.h"

#include <dwmapi.h>
#include <mmsystem.h>

namespace {

uint64_t Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart);
}

// SleepTicks is passed only a tick count, so the rate lives here; starting at 1 keeps its division
// defined before SystemPacerClock has run.
uint64_t frequency = 1;

// Sleep takes whole milliseconds; a shorter rest is not slept (the pacer's
// schedule absorbs the difference).
void SleepTicks(uint64_t ticks) {
    // Rounds down: at 10,000,000 ticks a second, 25,000 ticks become 2 ms and 9,999 become 0.
    const uint64_t milliseconds = ticks * 1000 / frequency;
    if (milliseconds > 0) Sleep(DWORD(milliseconds));
}

void NextComposition() { DwmFlush(); }

}  // namespace

int32_t MonitorRefreshRate() {
    const HDC screen = GetDC(nullptr);
    if (screen == nullptr) return 0;
    const int rate = GetDeviceCaps(screen, VREFRESH);
    ReleaseDC(nullptr, screen);
    return rate;
}

PacerClock SystemPacerClock() {
    LARGE_INTEGER perSecond;
    QueryPerformanceFrequency(&perSecond);
    frequency = uint64_t(perSecond.QuadPart);
    timeBeginPeriod(1);
    BOOL composed = FALSE;
    const bool composition = SUCCEEDED(DwmIsCompositionEnabled(&composed)) && composed;
    PacerClock clock;
    clock.now = Counter;
    clock.ticksPerSecond = frequency;
    clock.sleep = SleepTicks;
    clock.systemWait = composition ? NextComposition : nullptr;
    return clock;
}
