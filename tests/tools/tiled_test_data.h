/*
 * Builds the payload of a map layer in steps: LittleEndian lays the gids out as bytes, Deflated
 * can compress them, and Base64 turns either result into the text a document holds.
 */
#pragma once
// The encodings of a Tiled layer's data, made plainly for tests: base64,
// little-endian gids and zlib or gzip streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

inline std::string Base64(const Bytes& bytes) {
    static const char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Bytes missing from the last group count as 0 here and become = below: 22 bytes are seven
        // groups and one byte over, so the text ends in ==.
        const uint32_t chunk = uint32_t{bytes[i]} << 16 |
                               (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
        text += digits[chunk >> 18 & 63];
        text += digits[chunk >> 12 & 63];
        text += i + 1 < bytes.size() ? digits[chunk >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? digits[chunk & 63] : '=';
    }
    return text;
}

inline Bytes LittleEndian(const std::vector<uint32_t>& cells) {
    Bytes bytes;
    for (const uint32_t cell : cells)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(cell >> shift));
    return bytes;
}

// windowBits 15 makes a zlib stream, 31 a gzip one.
inline Bytes Deflated(const Bytes& bytes, int windowBits) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // Room for the whole stream at once, so that a single deflate call with Z_FINISH reaches the
    // end; the vector is then cut to the bytes written.
    Bytes out(deflateBound(&stream, bytes.size()) + 32);
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}
