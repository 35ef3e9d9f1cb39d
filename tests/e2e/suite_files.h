#pragma once
// The files a suite of end-to-end cases shares: one default data set, a
// private XDG_RUNTIME_DIR, and a directory per case, all under one temporary
// root that is removed at the end unless a case asked to keep it.

#include <string>

struct SuiteFiles {
    std::string root;
    std::string data;
    std::string runtime;  // the session's XDG_RUNTIME_DIR
    std::string failure;  // why the files could not be made; empty when they were
    int caseCount = 0;
    bool keep = false;
};

// Makes the root from pattern (a mkdtemp template), the runtime directory and
// the default data set with the data tool at demoAssets. False with
// files.failure set when one of them cannot be made.
bool MakeSuiteFiles(const char* pattern, const char* demoAssets, SuiteFiles& files);

// Removes the root, or says where it is when files.keep is set.
void RemoveSuiteFiles(const SuiteFiles& files);

// A new, empty directory for one case.
std::string NewCaseDirectory(SuiteFiles& files);
