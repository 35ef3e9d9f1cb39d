#pragma once
// Reading users' files, and the directory that export and import write into
// (their files go through WriteFileSet, assets/atomic_file.h).

#include <cstdint>
#include <string>
#include <vector>

// The largest file the importer reads (a sheet of 32767 16 x 16 tiles as an
// uncompressed RGBA PNG is about 34 MB).
constexpr int64_t LargestInputFile = int64_t{256} << 20;

// The whole file at path. False with "path: no such file", "path: is a
// directory", "path: is 300000000 bytes; at most 268435456 are read" or the
// system's words.
bool ReadInputFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason);
bool ReadInputText(const std::string& path, std::string* text, std::string* reason);

// While one is alive, every path the importer reads or tries to read (and every
// optional input it looks for) is added to it, in order: what import --watch
// watches is whatever the last import needed. One at a time, on one thread.
class InputReadLog {
public:
    InputReadLog();
    ~InputReadLog();
    InputReadLog(const InputReadLog&) = delete;
    InputReadLog& operator=(const InputReadLog&) = delete;
    const std::vector<std::string>& paths() const { return paths_; }

private:
    friend void LogInputPath(const std::string& path);
    std::vector<std::string> paths_;
};

// True when path names something (the optional inputs).
bool InputExists(const std::string& path);

// Makes directory and its parents when missing.
bool MakeOutputDirectory(const std::string& directory, std::string* reason);
