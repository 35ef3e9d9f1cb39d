// Prints the monitor's refresh rate as the Windows programs read it to pace
// their frames (programs/windows_refresh.h; 0 or 1 when the system cannot
// tell, which the pacer takes as 60).

#include <cstdio>

#include "programs/windows_refresh.h"

int main() {
    std::printf("%d\n", static_cast<int>(MonitorRefreshRate()));
    return 0;
}
