#pragma once
// The Windows programs' pace: the pacer (app/pacer.h) on the system's
// performance counter, sleeping with the timer at its finest (1 ms), and
// waiting for the desktop's next composition where composition is on.

#include "app/pacer.h"

// The monitor's refresh rate in Hz as the system tells it (GetDeviceCaps's
// VREFRESH; 0 or 1 when it cannot tell) and the clock. The timer's
// resolution stays fine until the program ends.
int32_t MonitorRefreshRate();
PacerClock SystemPacerClock();
