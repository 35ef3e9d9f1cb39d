// demo-assets: the one tool for the demo's data.

#include <cstdio>
#include <cstring>
#include <string>

#include "render/out_of_memory.h"
#include "tools/commands.h"
#include "tools/default_data.h"

// main has already removed the program and command names, so argv[0] is the directory to make.
// Returns 2 for wrong usage and 1 when the data cannot be made.
int MakeCommand(int argc, char** argv) {
    if (argc != 1) {
        std::fprintf(stderr, "%s\n", MakeUsage);
        return 2;
    }
    std::string reason;
    if (!MakeDefaultData(argv[0], &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

int main(int argc, char** argv) {
    ReportOutOfMemoryAs("demo-assets");
    struct Command {
        const char* name;
        int (*run)(int argc, char** argv);
        const char* task;  // what an allocation that fails was for
    };
    static const Command commands[] = {
        {"make", MakeCommand, "making the data set"},
        {"check", CheckCommand, "checking the data set"},
        {"render", RenderCommand, "rendering the frame"},
    };
    if (argc >= 2) {
        for (const Command& command : commands) {
            if (std::strcmp(argv[1], command.name) != 0) continue;
            // Lives until the command has returned, so the task named covers the whole run.
            const OutOfMemoryTask task(command.task);
            return command.run(argc - 2, argv + 2);
        }
        std::fprintf(stderr, "demo-assets: unknown command \"%s\"\n", argv[1]);
    }
    // Reached with no command as well as after an unknown one. Both print every usage line and
    // return 2.
    std::fprintf(stderr, "%s\n%s\n%s\n", MakeUsage, CheckUsage, RenderUsage);
    return 2;
}
