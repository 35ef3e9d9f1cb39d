/*
 * Builds an indexed PNG in a byte vector. EncodeIndexedPng checks its arguments, has CompressRows
 * deflate all the rows into one stream, then appends the signature and the chunks in the order PNG
 * requires, with the palette before the transparency and both before the image data. AppendChunk
 * frames every chunk.
 */
#include "assets/png_encoder.h"

#include <cstring>

#include "assets/checksums.h"

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t BitDepth = 8;
constexpr uint8_t PaletteColourType = 3;
constexpr uint8_t NoFilter = 0;

// Shifting makes the byte order independent of the machine: 768 is stored as 0, 0, 3, 0.
void PutBigEndian32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// The length counts the data alone, so a chunk takes 12 bytes more than its data: the 13 bytes of
// IHDR become 25.
void AppendChunk(std::vector<uint8_t>* out, const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    PutBigEndian32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    out->insert(out->end(), head, head + sizeof head);
    if (size > 0) out->insert(out->end(), data, data + size);
    // The CRC starts at the type, skipping the length, and the second call carries on from the
    // first one's result.
    uint32_t crc = Crc32(Crc32Initial, head + 4, 4);
    crc = Crc32(crc, data, size);
    uint8_t tail[4];
    PutBigEndian32(tail, crc);
    out->insert(out->end(), tail, tail + sizeof tail);
}

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// The rows through the filter (none) and zlib into one stream.
bool CompressRows(const uint8_t* pixels, int32_t width, int32_t height, ZlibPacking packing,
                  std::vector<uint8_t>* stream, std::string* reason) {
    ZlibWriter writer(stream, packing);
    // One buffer serves all the rows: the filter byte at the front is set once, and each copy
    // overwrites only the indices after it.
    std::vector<uint8_t> row(static_cast<size_t>(width) + 1);
    row[0] = NoFilter;
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(row.data() + 1, pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width));
        if (!writer.Add(row.data(), row.size(), reason)) return false;
    }
    // Ends the zlib stream, which is incomplete until then.
    return writer.Finish(reason);
}

}  // namespace

bool EncodeIndexedPng(const uint8_t* pixels, int32_t width, int32_t height,
                      const uint8_t* palette, int32_t transparentIndex,
                      std::vector<uint8_t>* out, std::string* reason, ZlibPacking packing) {
    out->clear();
    if (width < 1 || height < 1 || width > PngMaxSide || height > PngMaxSide) {
        *reason = "cannot make a PNG of " + Size(width, height) + " pixels";
        return false;
    }
    if (transparentIndex != NoTransparentIndex && (transparentIndex < 0 || transparentIndex > 255)) {
        *reason = "palette entry " + std::to_string(transparentIndex) + " cannot be transparent";
        return false;
    }
    std::vector<uint8_t> stream;
    // Compression comes before the first byte is appended, so a failure leaves *out empty as
    // cleared above.
    if (!CompressRows(pixels, width, height, packing, &stream, reason)) return false;

    // The stream and, with room to spare, the other chunks and the IDATs' 12 bytes each.
    out->reserve(stream.size() + 2048 + 12 * (stream.size() / PngIdatBytes));
    out->insert(out->end(), Signature, Signature + sizeof Signature);
    uint8_t header[13];
    PutBigEndian32(header, static_cast<uint32_t>(width));
    PutBigEndian32(header + 4, static_cast<uint32_t>(height));
    header[8] = BitDepth;
    header[9] = PaletteColourType;
    header[10] = 0;  // compression: deflate
    header[11] = 0;  // filter method: the five adaptive filters
    header[12] = 0;  // no interlace
    AppendChunk(out, "IHDR", header, sizeof header);
    AppendChunk(out, "PLTE", palette, 768);
    if (transparentIndex != NoTransparentIndex) {
        uint8_t alpha[256];
        std::memset(alpha, 255, sizeof alpha);
        alpha[transparentIndex] = 0;
        // The table stops at the transparent entry: index 2 gives the three bytes 255, 255, 0.
        AppendChunk(out, "tRNS", alpha, static_cast<size_t>(transparentIndex) + 1);
    }
    for (size_t at = 0; at < stream.size(); at += PngIdatBytes) {
        // The last chunk takes what is left: a stream of 150000 bytes is split into 65536, 65536
        // and 18928.
        const size_t size = stream.size() - at < PngIdatBytes ? stream.size() - at : PngIdatBytes;
        AppendChunk(out, "IDAT", stream.data() + at, size);
    }
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}
