// demo-assets: the one tool for the demo's data.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands.h"
#include "tools/default_data.h"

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
    struct Command {
        const char* name;
        int (*run)(int argc, char** argv);
    };
    static const Command commands[] = {
        {"make", MakeCommand},
        {"check", CheckCommand},
        {"render", RenderCommand},
        {"export", ExportCommand},
        {"import", ImportCommand},
    };
    if (argc >= 2) {
        for (const Command& command : commands) {
            if (std::strcmp(argv[1], command.name) == 0) return command.run(argc - 2, argv + 2);
        }
        std::fprintf(stderr, "demo-assets: unknown command \"%s\"\n", argv[1]);
    }
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n%s\n", MakeUsage, CheckUsage, RenderUsage, ExportUsage,
                 ImportUsage);
    return 2;
}
