/*
 * Reads bytes and little-endian numbers in order from a file or a memory buffer, through one set
 * of functions that tell the two apart by whether the file pointer is null. The integer readers go
 * through ReadLittleEndian to ReadBytes, which checks the bounds and advances the position.
 * Failures pass through FailReading, which sets the flag that the later reads, skips and
 * allocations test first. For a file, the position kept here and the stream's own must stay equal,
 * so both move together.
 */
#include "assets/byte_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/out_of_memory.h"

namespace {

// The directory a name is looked up in: the current directory for a bare name
// such as "tile.bin", the named directory for a path.
std::string DirectoryLookedIn(const char* fileName) {
    // From /home/ann, the name maps/tile.bin gives /home/ann/maps. If the absolute path cannot be
    // formed, the current directory stands in for it.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(fileName, error);
    if (error) {
        return std::filesystem::current_path(error).string();
    }
    return path.lexically_normal().parent_path().string();
}

std::string EndsAfter(int64_t held, int64_t needed) {
    return "file ends after " + std::to_string(held) + " of " + std::to_string(needed) + " bytes";
}

// The source's bytes as an unsigned little-endian value; zero once failed.
uint32_t ReadLittleEndian(ByteReader* reader, int byteCount) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!ReadBytes(reader, bytes, byteCount)) {
        return 0;
    }
    uint32_t value = 0;
    // Starts at the highest byte and shifts it up: the bytes 0x34 0x12 give 0x12, then 0x1234. The
    // result does not depend on the host's byte order.
    for (int i = byteCount - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

}  // namespace

bool OpenFileReader(ByteReader* reader, const char* fileName, std::string* reason) {
    *reader = ByteReader{nullptr, nullptr, 0, 0, false, reason};
    // Opening a FIFO or a device can wait forever for a writer, so anything that
    // exists and is neither a file nor a directory is refused before opening.
    std::error_code typeError;
    const std::filesystem::file_status type = std::filesystem::status(fileName, typeError);
    // A missing file or a failed status query passes this test on purpose: fopen below then fails
    // with the errno that words the reason.
    if (!typeError && std::filesystem::exists(type) && !std::filesystem::is_regular_file(type) &&
        !std::filesystem::is_directory(type)) {
        return FailReading(reader, "is not a regular file");
    }
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) {
        // Copied at once, because the library calls that build the message may change errno.
        const int error = errno;
        if (error == ENOENT) {
            return FailReading(reader, "no such file in " + DirectoryLookedIn(fileName) +
                                           " (make one with: demo-assets make DIR)");
        }
        return FailReading(reader, std::string("cannot be read: ") + std::strerror(error));
    }
    // From here the reader owns the stream. The checks below only record a failure, and the one
    // test at the end closes the file for all of them.
    reader->file = file;

    // A directory opens for reading on some systems; only its first read fails.
    std::error_code statusError;
    const std::filesystem::file_status status = std::filesystem::status(fileName, statusError);
    if (statusError) {
        FailReading(reader, "cannot be read: " + statusError.message());
    } else if (std::filesystem::is_directory(status)) {
        FailReading(reader, "is a directory");
    } else if (!std::filesystem::is_regular_file(status)) {
        FailReading(reader, "is not a regular file");
    } else if (std::fseek(file, 0, SEEK_END) != 0) {
        FailReading(reader, std::string("cannot be read: ") + std::strerror(errno));
    } else {
        // Measured on the stream itself, so the size is that of the file opened.
        const long end = std::ftell(file);
        // The seek back to the start is needed because measuring left the stream at its end, while
        // the position starts at 0.
        if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
            FailReading(reader, std::string("cannot be read: ") + std::strerror(errno));
        } else {
            reader->size = end;
        }
    }
    if (reader->failed) {
        CloseReader(reader);
        return false;
    }
    return true;
}

ByteReader MemoryReader(const uint8_t* bytes, size_t size, std::string* reason) {
    return ByteReader{nullptr, bytes, static_cast<int64_t>(size), 0, false, reason};
}

void CloseReader(ByteReader* reader) {
    if (reader->file != nullptr) {
        std::fclose(reader->file);
        reader->file = nullptr;
    }
}

// Only the first reason is stored, since later failures usually follow from it. The constant false
// lets callers fail and return in one statement.
bool FailReading(ByteReader* reader, const std::string& why) {
    if (!reader->failed) {
        reader->failed = true;
        if (reader->reason != nullptr) {
            *reader->reason = why;
        }
    }
    return false;
}

// Consumes nothing, and a total equal to the size passes. The total counts from the start of the
// source, so it must include the header bytes already read.
bool Announce(ByteReader* reader, int64_t totalBytes) {
    if (reader->failed) {
        return false;
    }
    if (totalBytes > reader->size) {
        return FailReading(reader, EndsAfter(reader->size, totalBytes));
    }
    return true;
}

bool ReadBytes(ByteReader* reader, void* out, int64_t count) {
    if (reader->failed) {
        return false;
    }
    // Comparing with the bytes left avoids the overflow that position + count could cause. With
    // size 10, position 8 and count 4, only 2 are left, and the reason reads "file ends after 10
    // of 12 bytes".
    if (count < 0 || count > reader->size - reader->position) {
        const int64_t wanted =
            count > INT64_MAX - reader->position ? INT64_MAX : reader->position + count;
        return FailReading(reader, EndsAfter(reader->size, wanted));
    }
    const int64_t end = reader->position + count;
    // Returns before out or the source is touched, so an empty read needs no valid buffer.
    if (count == 0) {
        return true;
    }
    if (reader->file == nullptr) {
        std::memcpy(out, reader->bytes + reader->position, static_cast<size_t>(count));
    } else {
        const size_t got = std::fread(out, 1, static_cast<size_t>(count), reader->file);
        if (got < static_cast<size_t>(count)) {
            // The file changed since it was measured, or the system failed.
            if (std::ferror(reader->file)) {
                return FailReading(reader, std::string("cannot be read: ") + std::strerror(errno));
            }
            // Counted from the start of the source: at position 100, getting 50 of 200 bytes
            // reports 150 of 300. The position stays at 100, as it only moves after a complete
            // read.
            return FailReading(reader,
                               EndsAfter(reader->position + static_cast<int64_t>(got), end));
        }
    }
    reader->position = end;
    return true;
}

bool SkipTo(ByteReader* reader, int64_t offset) {
    if (reader->failed) {
        return false;
    }
    if (offset < reader->position) {
        return FailReading(reader, "cannot move back from offset " +
                                       std::to_string(reader->position) + " to " +
                                       std::to_string(offset));
    }
    // Checked here because fseek itself can succeed beyond the end of a file. An offset equal to
    // the size is allowed and leaves nothing to read.
    if (offset > reader->size) {
        return FailReading(reader, EndsAfter(reader->size, offset));
    }
    if (reader->file != nullptr &&
        std::fseek(reader->file, static_cast<long>(offset), SEEK_SET) != 0) {
        return FailReading(reader, std::string("cannot be read: ") + std::strerror(errno));
    }
    reader->position = offset;
    return true;
}

uint8_t ReadU8(ByteReader* reader) { return static_cast<uint8_t>(ReadLittleEndian(reader, 1)); }

uint16_t ReadU16(ByteReader* reader) { return static_cast<uint16_t>(ReadLittleEndian(reader, 2)); }

// Reinterprets the same 16 bits as signed, so 0xFFFF becomes -1.
int16_t ReadI16(ByteReader* reader) { return static_cast<int16_t>(ReadU16(reader)); }

uint32_t ReadU32(ByteReader* reader) { return ReadLittleEndian(reader, 4); }

int32_t ReadI32(ByteReader* reader) { return static_cast<int32_t>(ReadU32(reader)); }

// The block is uninitialised and belongs to the caller, who must release it with std::free.
void* AllocateBlock(ByteReader* reader, int64_t bytes) {
    if (reader->failed) {
        return nullptr;
    }
    if (bytes < 0 || static_cast<uint64_t>(bytes) > SIZE_MAX) StopOutOfMemory(nullptr, bytes);
    // Never zero bytes, so that a null result always means the heap said no.
    void* block = std::malloc(bytes > 0 ? static_cast<size_t>(bytes) : 1);
    if (block == nullptr) StopOutOfMemory(nullptr, bytes);
    return block;
}
