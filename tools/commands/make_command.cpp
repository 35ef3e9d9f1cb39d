// demo-assets make: the default data set, never over a user's own files.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/atomic_file.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_stamp.h"
#include "tools/art/default_data.h"

namespace {

enum class Replace { OnlyOurs, Anything };

int Make(const char* directory, Replace replace) {
    std::string reason;
    if (!MakeDataDirectory(directory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    const auto refusal = [&](const std::vector<std::string>& theirs) {
        return NameList(theirs) + " in \"" + directory + "\" " +
               (theirs.size() == 1 ? "differs" : "differ") +
               " from the default set and " + (theirs.size() == 1 ? "was" : "were") +
               " not made by demo-assets make; nothing written (--force replaces them)";
    };
    // Only make's own stamp: files another command wrote are a user's to make.
    if (!WriteStampedSet(directory, DefaultDataFiles(directory), "make", {StampHeading("make")},
                         replace == Replace::Anything, refusal, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int MakeCommand(int argc, char** argv) {
    const char* directory = nullptr;
    Replace replace = Replace::OnlyOurs;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) {
            replace = Replace::Anything;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "demo-assets: unknown option %s\n%s\n", argv[i], MakeUsage());
            return 2;
        } else if (directory == nullptr) {
            directory = argv[i];
        } else {
            std::fprintf(stderr, "demo-assets: make takes one DIR\n%s\n", MakeUsage());
            return 2;
        }
    }
    if (directory == nullptr) {
        std::fprintf(stderr, "demo-assets: make needs DIR\n%s\n", MakeUsage());
        return 2;
    }
    return Make(directory, replace);
}
