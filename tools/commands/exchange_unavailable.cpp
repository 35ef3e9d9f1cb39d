// export and import in a build without the libraries of users' formats
// (Windows: Debian's mingw-w64 has no libpng or pugixml): one line that says
// so, status 1, nothing written.

#include <cstdio>

#include "tools/commands/commands.h"

namespace {

int Refuse(const char* command) {
    std::fprintf(stderr,
                 "demo-assets: %s is not in this build: Tiled's files and users' PNGs need "
                 "libpng and pugixml, which it lacks (use demo-assets on Linux)\n",
                 command);
    return 1;
}

}  // namespace

int ExportCommand(int argc, char** argv) {
    (void)argc, (void)argv;
    return Refuse("export");
}

int ImportCommand(int argc, char** argv) {
    (void)argc, (void)argv;
    return Refuse("import");
}
