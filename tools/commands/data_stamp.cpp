#include "tools/commands/data_stamp.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

constexpr const char* StampHeading = "demo-assets make";
constexpr uint64_t FnvOffsetBasis = 0xcbf29ce484222325u;
constexpr uint64_t FnvPrime = 0x100000001b3u;

// The file's own name, after the last separator of the system's paths.
std::string BaseName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

uint64_t Digest(const std::vector<uint8_t>& bytes) {
    uint64_t hash = FnvOffsetBasis;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * FnvPrime;
    return hash;
}

std::vector<uint8_t> EncodeStamp(const std::vector<FileContents>& files) {
    std::string text = std::string(StampHeading) + "\n";
    for (const FileContents& file : files) {
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016" PRIx64, Digest(file.bytes));
        text += BaseName(file.path) + " " + std::to_string(file.bytes.size()) + " " + digest + "\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<StampEntry> ReadStamp(const std::string& path) {
    std::vector<StampEntry> entries;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line) || line != StampHeading) return entries;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StampEntry entry{};
        std::string digest;
        if (!(fields >> entry.name >> entry.size >> digest) || digest.size() != 16) continue;
        char* end = nullptr;
        entry.digest = std::strtoull(digest.c_str(), &end, 16);
        if (*end != '\0') continue;
        entries.push_back(entry);
    }
    return entries;
}

bool StampHolds(const std::vector<StampEntry>& stamp, const std::string& name,
                const std::vector<uint8_t>& bytes) {
    for (const StampEntry& entry : stamp) {
        if (entry.name == name && entry.size == bytes.size() && entry.digest == Digest(bytes)) {
            return true;
        }
    }
    return false;
}
