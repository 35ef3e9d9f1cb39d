/*
 * Keeps a write from silently replacing files a user has edited, by comparing what is on disk with
 * a record of sizes and digests left by an earlier write. WriteStampedSet encodes the record for
 * the new files, appends it to the set and hands ReplaceFileSet a callback that reads the old
 * record and asks UsersFiles which files block the write. Without a usable record and without
 * force, a file in place passes only if it already equals the new bytes.
 */
#include "tools/commands/data_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tools/commands/file_set_swap.h"
#include "tools/commands/paths.h"

namespace {

constexpr uint64_t FnvOffsetBasis = 0xcbf29ce484222325u;
constexpr uint64_t FnvPrime = 0x100000001b3u;

uint64_t DigestMore(uint64_t hash, const uint8_t* bytes, size_t size) {
    // The product wraps modulo 2^64, as FNV-1a expects. Passing the result back in continues the
    // digest, so a file read in blocks gets the same value as Digest over all its bytes.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * FnvPrime;
    return hash;
}

// The size and digest of the file at path, read a block at a time; false when
// it cannot be read (a folder, no permission).
bool DigestFile(const std::string& path, uint64_t* size, uint64_t* digest) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    uint8_t block[1 << 16];
    *size = 0;
    *digest = FnvOffsetBasis;
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        *size += got;
        *digest = DigestMore(*digest, block, got);
    }
    // fread returns 0 both at the end and on an error; without this test a partly read file would
    // pass with the digest of its first part.
    const bool whole = !std::ferror(file);
    std::fclose(file);
    return whole;
}

}  // namespace

std::string StampHeading(const char* command) { return std::string("demo-assets ") + command; }

uint64_t Digest(const std::vector<uint8_t>& bytes) {
    return DigestMore(FnvOffsetBasis, bytes.data(), bytes.size());
}

std::vector<uint8_t> EncodeStamp(const std::vector<FileContents>& files, const char* command) {
    std::string text = StampHeading(command) + "\n";
    for (const FileContents& file : files) {
        // Sixteen digits and the terminator. The zero padding matters, because ReadStamp drops a
        // digest of any other length.
        char digest[17];
        std::snprintf(digest, sizeof digest, "%016" PRIx64, Digest(file.bytes));
        text += FileNameOf(file.path) + " " + std::to_string(file.bytes.size()) + " " + digest + "\n";
    }
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<StampEntry> ReadStamp(const std::string& path,
                                  const std::vector<std::string>& headings) {
    std::vector<StampEntry> entries;
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return entries;
    if (std::find(headings.begin(), headings.end(), line) == headings.end()) return entries;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StampEntry entry{};
        std::string digest;
        if (!(fields >> entry.name >> entry.size >> digest) || digest.size() != 16) continue;
        char* end = nullptr;
        entry.digest = std::strtoull(digest.c_str(), &end, 16);
        // A character that is not a hex digit stops the parse early; only that line is dropped and
        // the later ones are still read.
        if (*end != '\0') continue;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> UsersFiles(const std::vector<FileContents>& files,
                                    const std::vector<StampEntry>& stamp) {
    std::vector<std::string> theirs;
    for (const FileContents& file : files) {
        const std::string name = FileNameOf(file.path);
        if (name == StampFile) continue;  // the tool's own record, whatever it holds
        struct stat status;
        if (stat(file.path.c_str(), &status) != 0) continue;
        uint64_t size = 0;
        uint64_t digest = 0;
        // A file that exists but cannot be read counts as the user's, since nothing shows that the
        // tool wrote it.
        if (!DigestFile(file.path, &size, &digest)) {
            theirs.push_back(name);
            continue;
        }
        const bool same = size == file.bytes.size() && digest == Digest(file.bytes);
        bool stamped = false;
        for (const StampEntry& entry : stamp) {
            stamped |= entry.name == name && entry.size == size && entry.digest == digest;
        }
        // Either match is enough. A palette.bin that still has its stamped size and digest may be
        // replaced by different bytes; once one byte is edited the digest differs and the name is
        // listed, unless the edit produced exactly the new contents.
        if (!same && !stamped) theirs.push_back(name);
    }
    return theirs;
}

bool WriteStampedSet(const std::string& directory, std::vector<FileContents> files,
                     const char* command, const std::vector<std::string>& trusted, bool force,
                     const std::function<std::string(const std::vector<std::string>&)>& refusal,
                     std::string* reason) {
    const std::string stampPath = directory + "/" + StampFile;
    const auto mayReplace = [&](std::string* why) {
        if (force) return true;
        const std::vector<std::string> theirs = UsersFiles(files, ReadStamp(stampPath, trusted));
        if (theirs.empty()) return true;
        *why = refusal(theirs);
        return false;
    };
    // The stamp names the files before it; a reader of the folder sees both
    // or neither.
    const std::vector<uint8_t> stamp = EncodeStamp(files, command);
    // Appended after encoding, so the stamp has no entry for itself. mayReplace sees files by
    // reference and therefore finds the stamp among them, which is why UsersFiles skips it by
    // name.
    files.push_back({stampPath, stamp});
    return ReplaceFileSet(directory, files, mayReplace, reason);
}

std::string NameList(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

std::function<std::string(const std::vector<std::string>&)> EditedFilesRefusal(
    const std::string& directory) {
    // The directory is captured by value because the returned function can outlive the argument.
    return [directory](const std::vector<std::string>& theirs) {
        const bool one = theirs.size() == 1;
        return NameList(theirs) + " in \"" + directory + "\" " + (one ? "differs" : "differ") +
               " from what demo-assets last wrote there; nothing written (--force replaces " +
               (one ? "it" : "them") + ")";
    };
}
