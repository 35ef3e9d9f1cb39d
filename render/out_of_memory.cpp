/*
 * Prints a fixed line, then ends through exit, so atexit handlers still run.
 */
#include "render/out_of_memory.h"

#include <cstdio>
#include <cstdlib>

void StopOutOfMemory() {
    std::fputs("out of memory\n", stderr);
    std::exit(1);
}
