/*
 * Compacts argv in place around one flag: the arguments kept slide down in order, and the count
 * shrinks to match.
 */
#include "bench/command_line.h"

#include <cstring>

std::string TakeFlag(int* argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    // Argument 0, the program name, is kept unexamined.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
            value = argv[i] + prefix.size();
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    return value;
}
