/*
 * Reads whole files for tests and gives each Scratch a folder that lives as long as the object
 * does.
 */
#include "tests/support/test_files.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Scratch::Scratch(const std::string& name) {
    std::string pattern = "/tmp/" + name + "-XXXXXX";
    // mkdtemp overwrites the X's in place, so pattern holds the real folder's name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror(("cannot make a folder " + pattern).c_str());
        std::abort();
    }
    path = pattern;
}

Scratch::~Scratch() {
    std::error_code ignored;  // a folder left behind fails no test
    std::filesystem::remove_all(path, ignored);
}
