/*
 * Makes, numbers and removes the files a suite works on. MakeSuiteFiles must succeed before
 * NewCaseDirectory is used, which builds on the root it stores. RemoveSuiteFiles may follow either
 * outcome: a root made before the data tool failed is removed as well.
 */
#include "tests/e2e/suite_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "tests/support/child_process.h"

namespace fs = std::filesystem;

bool MakeSuiteFiles(const char* pattern, const char* demoAssets, SuiteFiles& files) {
    // mkdtemp writes the chosen name into its argument, so it needs a writable copy, with the
    // terminating zero that the + 1 brings along.
    std::vector<char> name(pattern, pattern + std::char_traits<char>::length(pattern) + 1);
    if (mkdtemp(name.data()) == nullptr) {
        files.failure = "cannot make a temporary directory";
        return false;
    }
    files.root = fs::canonical(name.data()).string();
    files.data = files.root + "/data";
    files.runtime = files.root + "/runtime";
    mkdir(files.runtime.c_str(), 0700);
    CommandResult made = RunCommand({demoAssets, "make", files.data}, ChildEnvironment({}, {}),
                                    Milliseconds(60000));
    if (!made.finished || made.exitCode != 0) {
        files.failure = std::string(demoAssets) + " make " + files.data + " failed";
        return false;
    }
    return true;
}

void RemoveSuiteFiles(const SuiteFiles& files) {
    // The root is still empty when mkdtemp failed.
    if (files.root.empty()) return;
    if (files.keep) {
        std::printf("The failed cases' files are kept in %s\n", files.root.c_str());
        return;
    }
    std::error_code ignored;
    fs::remove_all(files.root, ignored);
}

std::string NewCaseDirectory(SuiteFiles& files) {
    std::string directory = files.root + "/case-" + std::to_string(++files.caseCount);
    fs::create_directories(directory);
    return directory;
}
