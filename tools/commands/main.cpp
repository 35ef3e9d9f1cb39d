// demo-assets: the one tool for the demo's data.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets/atomic_file.h"
#include "base/out_of_memory.h"
#include "tools/commands/command_line.h"
#include "tools/commands/commands.h"
#include "tools/commands/interrupts.h"

namespace {

struct Command {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* (*usage)();
    const char* task;  // what an allocation that fails was for
};

const Command commands[] = {
    {"make", MakeCommand, MakeUsage, "making the data set"},
    {"check", CheckCommand, CheckUsage, "checking the data set"},
    {"render", RenderCommand, RenderUsage, "rendering the frame"},
    {"export", ExportCommand, ExportUsage, "exporting the scene"},
    {"import", ImportCommand, ImportUsage, "importing the scene"},
};

void PrintUsage(std::FILE* stream) {
    for (const Command& command : commands) std::fprintf(stream, "%s\n", command.usage());
}

}  // namespace

int main(int argc, char** argv) {
    ReportOutOfMemoryAs("demo-assets");
    EndCleanlyOnInterrupt();
    // Running out of memory ends the tool through std::exit (base/out_of_memory.h),
    // past the destructors of the files being written: the exit removes them.
    std::atexit(RemoveHeldPaths);
    if (argc == 2 && IsHelp(argv[1])) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc >= 2) {
        for (const Command& command : commands) {
            if (std::strcmp(argv[1], command.name) != 0) continue;
            for (int i = 2; i < argc; ++i) {
                if (IsHelp(argv[i])) {
                    std::printf("%s\n", command.usage());
                    return 0;
                }
            }
            const OutOfMemoryTask task(command.task);
            return command.run(argc - 2, argv + 2);
        }
        std::fprintf(stderr, "demo-assets: unknown command \"%s\"\n", argv[1]);
    }
    PrintUsage(stderr);
    return 2;
}
