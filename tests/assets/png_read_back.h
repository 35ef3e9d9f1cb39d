#pragma once
// A reader of the PNGs our encoder writes, written for the tests apart from
// the encoder: plain bitwise checksums, zlib's inflate where the tests have
// zlib, and a reader of stored blocks where they have not (the wasm build).
// It checks what any reader relies on (the signature, each chunk's CRC, the
// chunks' order, the zlib header and Adler-32 trailer, each row's filter
// byte) and says what it found wrong.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if DEMO_TEST_ZLIB
#include <zlib.h>
#endif

struct ReadBackPng {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::string> chunks;  // their types, in file order
    std::vector<uint8_t> header;      // IHDR's 13 bytes
    std::vector<uint8_t> palette;     // PLTE
    std::vector<uint8_t> alpha;       // tRNS, empty without one
    std::vector<uint8_t> stream;      // the IDATs' data, joined
    std::vector<uint8_t> indices;     // width x height, top row first
};

inline uint32_t ReferenceCrc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline uint32_t ReferenceAdler32(const uint8_t* bytes, size_t size) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < size; ++i) {
        a = (a + bytes[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

inline uint32_t BigEndian32(const uint8_t* at) {
    return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// The deflate data of a zlib stream; empty problem when it was whole.
inline std::string InflateZlib(const std::vector<uint8_t>& stream, std::vector<uint8_t>* out) {
    if (stream.size() < 6) return "the zlib stream is " + std::to_string(stream.size()) + " bytes";
    if ((stream[0] & 0x0F) != 8 || (stream[0] * 256 + stream[1]) % 31 != 0)
        return "not a zlib header";
#if DEMO_TEST_ZLIB
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return "inflateInit failed";
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    uint8_t buffer[16384];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = buffer;
        z.avail_out = sizeof buffer;
        result = inflate(&z, Z_NO_FLUSH);
        out->insert(out->end(), buffer, buffer + (sizeof buffer - z.avail_out));
    }
    const size_t left = z.avail_in;
    inflateEnd(&z);
    if (result != Z_STREAM_END) return "inflate: error " + std::to_string(result);
    if (left != 0) return std::to_string(left) + " bytes after the zlib stream";
#else
    size_t at = 2;
    for (bool last = false; !last;) {
        if (at + 5 > stream.size() - 4) return "a stored block's header runs past the stream";
        if ((stream[at] & 0x06) != 0) return "a block that is not stored";
        last = (stream[at] & 1) != 0;
        const uint32_t length = stream[at + 1] | stream[at + 2] << 8;
        const uint32_t complement = stream[at + 3] | stream[at + 4] << 8;
        if ((length ^ complement) != 0xFFFF) return "LEN and NLEN disagree";
        at += 5;
        if (at + length > stream.size() - 4) return "a stored block runs past the stream";
        out->insert(out->end(), stream.begin() + at, stream.begin() + at + length);
        at += length;
    }
    if (at != stream.size() - 4) return "bytes after the last block";
#endif
    if (BigEndian32(stream.data() + stream.size() - 4) != ReferenceAdler32(out->data(), out->size()))
        return "the Adler-32 does not match";
    return std::string();
}

// Empty when the bytes are an 8-bit indexed, unfiltered, non-interlaced PNG
// that reads back whole; else what is wrong.
inline std::string ReadBack(const std::vector<uint8_t>& png, ReadBackPng* out) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), signature, 8) != 0) return "no PNG signature";
    size_t at = 8;
    while (at < png.size()) {
        if (png.size() - at < 12) return "a chunk is cut short at byte " + std::to_string(at);
        const uint32_t length = BigEndian32(&png[at]);
        if (length > png.size() - at - 12) return "a chunk runs past the end at byte " + std::to_string(at);
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        const uint8_t* data = &png[at + 8];
        if (BigEndian32(data + length) != ReferenceCrc32(&png[at + 4], length + 4))
            return type + ": CRC error";
        out->chunks.push_back(type);
        if (type == "IHDR") out->header.assign(data, data + length);
        if (type == "PLTE") out->palette.assign(data, data + length);
        if (type == "tRNS") out->alpha.assign(data, data + length);
        if (type == "IDAT") out->stream.insert(out->stream.end(), data, data + length);
        at += 12 + length;
        if (type == "IEND" && at != png.size()) return "bytes after IEND";
    }
    if (out->chunks.empty() || out->chunks.front() != "IHDR" || out->chunks.back() != "IEND")
        return "IHDR is not first or IEND not last";
    if (out->header.size() != 13) return "IHDR is not 13 bytes";
    out->width = BigEndian32(out->header.data());
    out->height = BigEndian32(out->header.data() + 4);
    const uint8_t expected[5] = {8, 3, 0, 0, 0};
    if (std::memcmp(out->header.data() + 8, expected, 5) != 0)
        return "IHDR is not 8-bit indexed, deflate, unfiltered, not interlaced";
    std::vector<uint8_t> rows;
    const std::string problem = InflateZlib(out->stream, &rows);
    if (!problem.empty()) return problem;
    const size_t stride = size_t{out->width} + 1;
    if (rows.size() != stride * out->height) return "the rows are " + std::to_string(rows.size()) + " bytes";
    for (uint32_t y = 0; y < out->height; ++y) {
        if (rows[y * stride] != 0) return "row " + std::to_string(y) + " is filtered";
        out->indices.insert(out->indices.end(), rows.begin() + y * stride + 1,
                            rows.begin() + (y + 1) * stride);
    }
    return std::string();
}
