#pragma once
// Running out of memory ends the program one way: one line on standard error
// that starts with the program's name and says what could not be had,
//
//   demo-gdi: out of memory while building the span pool
//   demo-gdi: out of memory while loading "tile.bin": no block of 2097160 bytes
//
// then exit status 1. There is no fallback: a half-built span chain, frame or
// asset would hand out memory that does not exist. Nothing throws
// std::bad_alloc past this path, so no allocation failure aborts.
//
// The portable core knows no program: each program and tool names itself once
// at start-up. Until then (unit tests, fuzzers, benchmarks) the line starts
// with "out of memory".

#include <cstdint>

// Called once at start-up, before anything is allocated that the program
// cannot do without: programName starts every line (it must outlive the
// program), and every throwing allocation that fails from then on - a string,
// a vector, a record of the platform layer - ends here instead of throwing,
// named by the innermost OutOfMemoryTask in force.
void ReportOutOfMemoryAs(const char* programName);

// While it lives, an allocation that fails without a task of its own is
// reported as "while <task>". Tasks nest; the innermost names the failure.
// task is a string literal, or lives at least as long as the scope.
class OutOfMemoryTask {
public:
    explicit OutOfMemoryTask(const char* task);
    ~OutOfMemoryTask();
    OutOfMemoryTask(const OutOfMemoryTask&) = delete;
    OutOfMemoryTask& operator=(const OutOfMemoryTask&) = delete;

    const char* const task;

private:
    const char* const outer;
};

// Writes the line and exits with status 1. task null means the task in
// force, if any; bytes, when not negative, is the size of the block that
// could not be had. Formats on the stack: it allocates nothing.
[[noreturn]] void StopOutOfMemory(const char* task, int64_t bytes = -1);
