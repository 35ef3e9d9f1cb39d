// demo-assets make: the default data set, never over a user's own files.

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "assets/atomic_file.h"
#include "tools/commands/commands.h"
#include "tools/commands/data_stamp.h"
#include "tools/art/default_data.h"

namespace {

// OnlyOurs refuses the whole run when one file in place is a user's. Anything skips that check,
// and the stamp is then not even read.
enum class Replace { OnlyOurs, Anything };

bool Exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Binary mode keeps the bytes as stored, so the comparison with the new contents is exact on
// systems that translate line ends. A file that cannot be opened comes back empty.
std::vector<uint8_t> ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// The file's own name, after the last separator of the system's paths.
std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// The files already in place that the set would change and that are not as
// an earlier make left them: a user's.
std::vector<std::string> UsersFiles(const std::vector<FileContents>& files,
                                    const std::vector<StampEntry>& stamp) {
    std::vector<std::string> theirs;
    for (const FileContents& file : files) {
        // A file that is not there yet has no owner to protect.
        if (!Exists(file.path)) continue;
        const std::vector<uint8_t> present = ReadWhole(file.path);
        const std::string name = BaseName(file.path);
        // Equal bytes lose nothing by being written again, whoever made them. Different bytes are
        // still ours when the stamp holds them under that name, as after a make with older
        // contents. What matches neither is taken for the user's.
        if (present != file.bytes && !StampHolds(stamp, name, present)) theirs.push_back(name);
    }
    return theirs;
}

// Runs in a fixed order: the directory, the contents in memory, the ownership check, and the
// writing last, so a refusal leaves the data files as they were. Returns the command's exit
// status, 0 or 1.
int Make(const char* directory, Replace replace) {
    std::string reason;
    if (!MakeDataDirectory(directory, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    std::vector<FileContents> files = DefaultDataFiles(directory);
    const std::string stampPath = std::string(directory) + "/" + StampFile;
    if (replace == Replace::OnlyOurs) {
        const std::vector<std::string> theirs = UsersFiles(files, ReadStamp(stampPath));
        if (!theirs.empty()) {
            std::string names;
            // The separator goes before every name but the first: "a, b".
            for (const std::string& name : theirs) names += (names.empty() ? "" : ", ") + name;
            std::fprintf(stderr,
                         "demo-assets: %s in \"%s\" %s from the default set and %s not made by "
                         "demo-assets make; nothing written (--force replaces them)\n",
                         names.c_str(), directory, theirs.size() == 1 ? "differs" : "differ",
                         theirs.size() == 1 ? "was" : "were");
            return 1;
        }
    }
    // The stamp goes last: it is renamed into place only once every file it
    // names has been.
    files.push_back({stampPath, EncodeStamp(files)});
    // The set now includes the stamp, whose contents were encoded before it joined the list, so it
    // does not name itself.
    if (!WriteFileSet(files, &reason)) {
        std::fprintf(stderr, "demo-assets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Arguments start after the command's name, and --force may stand before or after DIR. Mistakes in
// them end with status 2 and the usage, while a failure in Make gives 1.
int MakeCommand(int argc, char** argv) {
    const char* directory = nullptr;
    Replace replace = Replace::OnlyOurs;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--force") == 0) {
            replace = Replace::Anything;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            // A lone "-" does not come here: it has no second character and is taken as DIR.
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
