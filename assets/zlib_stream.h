#pragma once
// A zlib stream (RFC 1950) made of bytes given in pieces, appended to a
// vector: the two-byte header, the deflate data (RFC 1951), the Adler-32 of
// the bytes given, big-endian.
//
// The deflate data is zlib's own compression where the build has zlib (the
// desktop and Windows builds), else stored blocks: each at most 65535 bytes
// as they were, which every inflater reads (the pages, which have no zlib).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class ZlibPacking {
    Stored,    // deflate's stored blocks, on every build
    Deflated,  // zlib's deflate at its default level; stored where there is no zlib
};

// Deflated where the build has zlib, else Stored.
ZlibPacking BestZlibPacking();

class ZlibWriter {
public:
    ZlibWriter(std::vector<uint8_t>* out, ZlibPacking packing);
    ~ZlibWriter();
    ZlibWriter(const ZlibWriter&) = delete;
    ZlibWriter& operator=(const ZlibWriter&) = delete;

    // False with the reason ("zlib: out of memory") when zlib refuses; the
    // vector then holds an unfinished stream, to be thrown away.
    bool Add(const uint8_t* bytes, size_t size, std::string* reason);

    // Ends the stream; nothing may be added after it.
    bool Finish(std::string* reason);

    struct Deflater;  // zlib's state, where the build has zlib

private:
    void FlushStored(bool last);

    std::vector<uint8_t>* out_;
    uint32_t adler_;
    std::unique_ptr<Deflater> deflater_;  // null for stored blocks
    std::vector<uint8_t> pending_;        // stored: the bytes of the block being filled
};
