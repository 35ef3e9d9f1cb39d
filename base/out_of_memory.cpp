#include "base/out_of_memory.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

const char* namedProgram = nullptr;
const char* taskInForce = nullptr;

// The new handler: it is called when operator new finds no memory, and ends
// the program there, so that no std::bad_alloc is ever thrown.
void FailedAllocation() { StopOutOfMemory(nullptr); }

}  // namespace

void ReportOutOfMemoryAs(const char* programName) {
    namedProgram = programName;
    std::set_new_handler(FailedAllocation);
}

OutOfMemoryTask::OutOfMemoryTask(const char* task) : task(task), outer(taskInForce) {
    taskInForce = task;
}

OutOfMemoryTask::~OutOfMemoryTask() { taskInForce = outer; }

void StopOutOfMemory(const char* task, int64_t bytes) {
    if (task == nullptr) task = taskInForce;
    char size[48] = "";
    if (bytes >= 0) std::snprintf(size, sizeof size, ": no block of %" PRId64 " bytes", bytes);
    std::fprintf(stderr, "%s%sout of memory%s%s%s\n", namedProgram ? namedProgram : "",
                 namedProgram ? ": " : "", task ? " while " : "", task ? task : "", size);
    std::exit(1);
}
