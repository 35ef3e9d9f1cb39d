// Ctrl+C and a termination request on Windows, through the C library's
// signals, which Windows raises on a thread of its own for Ctrl+C: the
// handler removes the held temporaries and ends with the status a shell
// gives a signalled program.

#include <io.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "assets/atomic_file.h"
#include "tools/commands/interrupts.h"

namespace {

volatile std::sig_atomic_t interruptEnds = 0;

extern "C" void EndOnSignal(int number) {
    RemoveHeldPaths();
    if (number == SIGINT && interruptEnds != 0) {
        const char* end = "demo-assets: watch ended (SIGINT)\n";
        const int ignored = _write(2, end, static_cast<unsigned>(std::strlen(end)));
        (void)ignored;
        std::_Exit(0);
    }
    const char* line = number == SIGINT
                           ? "demo-assets: interrupted (SIGINT); nothing half-written is left\n"
                           : "demo-assets: terminated (SIGTERM); nothing half-written is left\n";
    const int ignored = _write(2, line, static_cast<unsigned>(std::strlen(line)));
    (void)ignored;
    std::_Exit(128 + number);
}

}  // namespace

void EndCleanlyOnInterrupt() {
    std::signal(SIGINT, EndOnSignal);
    std::signal(SIGTERM, EndOnSignal);
}

void TakeInterruptAsTheEnd() { interruptEnds = 1; }
