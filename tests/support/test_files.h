#pragma once
// The files of a test: what a file holds, and a folder of its own for the
// files it makes, gone with everything in it when the test is done.

#include <string>

// A file's whole contents, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A new, empty folder under /tmp named after name (name-XXXXXX, as mkdtemp
// makes it), removed with what it holds when the object goes. The test
// process aborts when /tmp cannot take one: no test can run without it.
class Scratch {
public:
    explicit Scratch(const std::string& name = "demo-test");
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The path of name inside the folder.
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    std::string path;
};
