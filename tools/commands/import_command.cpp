// demo-assets import: a Tiled map and the pictures beside it into the six
// files the programs read (tools/exchange/scene_import.h says what is taken and how).

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/commands/commands.h"
#include "tools/commands/import_once.h"
#include "tools/commands/import_watch.h"

// Sorts the arguments into one request, then hands it to the watcher or runs a single import.
// Returns 2 for a wrong command line, 1 for a refused import and 0 for a finished one.
int ImportCommand(int argc, char** argv) {
    ImportRequest request;
    ImportSources& sources = request.sources;
    int positional = 0;
    bool watch = false;
    for (int i = 0; i < argc; ++i) {
        // Points at the field that the next argument fills, and stays null when this argument
        // takes no value.
        std::string* option = nullptr;
        if (std::strcmp(argv[i], "--force") == 0) {
            request.force = true;
            continue;
        }
        if (std::strcmp(argv[i], "--watch") == 0) {
            watch = true;
            continue;
        }
        if (std::strcmp(argv[i], "--veltor") == 0) option = &sources.sweepingSprite;
        if (std::strcmp(argv[i], "--korea") == 0) option = &sources.cornerSprite;
        if (std::strcmp(argv[i], "--rimbo") == 0) option = &sources.animation;
        if (std::strcmp(argv[i], "--palette") == 0) option = &sources.palette;
        if (option != nullptr) {
            // An empty value is refused because an empty path in the request means that the
            // picture or palette is looked for beside the map.
            if (i + 1 == argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "demo-assets: %s needs a file\n%s\n", argv[i], ImportUsage());
                return 2;
            }
            *option = argv[++i];
        } else if (argv[i][0] == '-' && argv[i][1] == '-') {
            std::fprintf(stderr, "demo-assets: unknown option \"%s\"\n%s\n", argv[i], ImportUsage());
            return 2;
        } else if (positional == 0) {
            sources.map = argv[i];
            ++positional;
        } else if (positional == 1) {
            request.outDirectory = argv[i];
            ++positional;
        } else {
            // Surplus names are counted but not stored, so three of them fail the check for
            // exactly two below.
            ++positional;
        }
    }
    if (positional != 2) {
        std::fprintf(stderr, "%s\n", ImportUsage());
        return 2;
    }
    if (watch) return WatchAndImport(request);

    const ImportOutcome outcome = ImportOnce(request);
    // Warnings are printed before the result is checked because a scene that was read well can
    // still be refused when its set is written.
    for (const std::string& warning : outcome.warnings) {
        std::fprintf(stderr, "demo-assets: warning: %s\n", warning.c_str());
    }
    if (!outcome.imported) {
        std::fprintf(stderr, "demo-assets: %s\n", outcome.reason.c_str());
        return 1;
    }
    return 0;
}
