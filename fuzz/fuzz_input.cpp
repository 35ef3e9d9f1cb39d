/*
 * Serves each input through one reused memory file whose name stays the same, so a call replaces
 * what the previous one left, and aborts the process on a failed check.
 */
#include "fuzz/fuzz_input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

const char* FuzzInputFile(const uint8_t* data, size_t size) {
    static int file = -1;
    static char name[64];
    if (file < 0) {
        file = memfd_create("fuzz-input", 0);
        FuzzCheck(file >= 0, "memfd_create failed");
        std::snprintf(name, sizeof name, "/proc/self/fd/%d", file);
    }
    // Drops the tail of a longer earlier input.
    FuzzCheck(ftruncate(file, 0) == 0, "ftruncate failed");
    // pwrite may write less than asked, so the loop goes on from written.
    for (size_t written = 0; written < size;) {
        const ssize_t now =
            pwrite(file, data + written, size - written, static_cast<off_t>(written));
        FuzzCheck(now > 0, "pwrite failed");
        written += static_cast<size_t>(now);
    }
    return name;
}

void FuzzCheck(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}
