#include "tools/commands/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "assets/atomic_file.h"

namespace {

volatile sig_atomic_t interruptEnds = 0;

void Say(const char* line) {
    const ssize_t ignored = write(STDERR_FILENO, line, std::strlen(line));
    (void)ignored;
}

// Only async-signal-safe calls: removal of the held paths, write, _exit.
extern "C" void EndOnSignal(int number) {
    RemoveHeldPaths();
    if (number == SIGINT && interruptEnds != 0) {
        Say("demo-assets: watch ended (SIGINT)\n");
        _exit(0);
    }
    Say(number == SIGINT ? "demo-assets: interrupted (SIGINT); nothing half-written is left\n"
                         : "demo-assets: terminated (SIGTERM); nothing half-written is left\n");
    _exit(128 + number);
}

}  // namespace

void EndCleanlyOnInterrupt() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    // Either signal arriving while the other is handled waits: one line, one removal.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void TakeInterruptAsTheEnd() { interruptEnds = 1; }
