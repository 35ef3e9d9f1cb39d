#include "assets/bitmap8.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "assets/byte_reader.h"

// File layout read here (little-endian):
//   0  bfType "BM" | 2 bfSize | 6 reserved | 10 bfOffBits
//   14 biSize | 18 biWidth | 22 biHeight | 26 biPlanes | 28 biBitCount
//   30 biCompression | 34 biSizeImage | 38, 42 pixels per metre | 46 biClrUsed
//   50 biClrImportant | 14 + biSize: colour table, 4 bytes an entry (B, G, R, -)
//   bfOffBits: the rows, bottom row first unless biHeight < 0, each padded to 4.
// Every size is checked against the file before the block is allocated.

namespace {

constexpr int64_t FileHeaderBytes = 14;
constexpr uint32_t SmallestInfoHeaderBytes = 40;
constexpr int64_t ColourEntryBytes = 4;
constexpr uint32_t PaletteEntries = 256;
constexpr int64_t PaletteAreaBytes = 3 * PaletteEntries;

static_assert(int64_t{Bitmap8MaxSide} * Bitmap8MaxSide <= INT32_MAX,
              "within the side limit, width x height always fits 32 bits");

std::string HexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// The fields of the headers that the reader uses, as stored.
struct BmpHeaders {
    uint32_t offBits;
    uint32_t infoSize;
    int32_t width;
    int32_t storedHeight;  // negative for rows stored top row first
    uint16_t bitCount;
    uint32_t compression;
    uint32_t colourCount;
};

// Where everything lies, once the headers have passed their checks.
struct BmpLayout {
    int32_t width;
    int32_t height;  // rows
    bool topDown;
    uint32_t entries;  // colour-table entries read, at most 256
    int64_t padding;   // bytes after each stored row
};

bool ReadHeaders(ByteReader* in, BmpHeaders* headers) {
    if (!Announce(in, FileHeaderBytes)) {
        return false;
    }
    uint8_t type[2];
    ReadBytes(in, type, 2);
    if (type[0] != 'B' || type[1] != 'M') {
        return FailReading(in, "no \"BM\" signature (bfType is " + HexByte(type[0]) + " " +
                                   HexByte(type[1]) + ")");
    }
    ReadU32(in);  // bfSize
    ReadU16(in);  // bfReserved1
    ReadU16(in);  // bfReserved2
    headers->offBits = ReadU32(in);
    headers->infoSize = ReadU32(in);
    if (in->failed) {
        return false;
    }
    if (headers->infoSize < SmallestInfoHeaderBytes) {
        return FailReading(in, "biSize " + std::to_string(headers->infoSize) + " is below 40");
    }
    if (!Announce(in, FileHeaderBytes + headers->infoSize)) {
        return false;
    }
    headers->width = ReadI32(in);
    headers->storedHeight = ReadI32(in);
    ReadU16(in);  // biPlanes
    headers->bitCount = ReadU16(in);
    headers->compression = ReadU32(in);
    ReadU32(in);  // biSizeImage
    ReadU32(in);  // biXPelsPerMeter
    ReadU32(in);  // biYPelsPerMeter
    headers->colourCount = ReadU32(in);
    ReadU32(in);  // biClrImportant
    // Longer headers (BITMAPV4HEADER, BITMAPV5HEADER) add nothing used here.
    return SkipTo(in, FileHeaderBytes + headers->infoSize);
}

// Every size against the limits and against the file, before any allocation.
bool CheckLayout(ByteReader* in, const BmpHeaders& headers, BmpLayout* layout) {
    if (headers.bitCount != 8) {
        return FailReading(in, "biBitCount " + std::to_string(headers.bitCount) + " is not 8");
    }
    if (headers.compression != 0) {
        return FailReading(in, "biCompression " + std::to_string(headers.compression) +
                                   " is not 0 (BI_RGB, uncompressed)");
    }
    if (headers.width < 0) {
        return FailReading(in, "biWidth " + std::to_string(headers.width) + " is negative");
    }
    if (headers.width > Bitmap8MaxSide) {
        return FailReading(in, "biWidth " + std::to_string(headers.width) + " is above " +
                                   std::to_string(Bitmap8MaxSide));
    }
    const bool topDown = headers.storedHeight < 0;
    const int64_t height = topDown ? -int64_t{headers.storedHeight} : int64_t{headers.storedHeight};
    if (height > Bitmap8MaxSide) {
        return FailReading(in, "biHeight " + std::to_string(headers.storedHeight) +
                                   (topDown ? " means " + std::to_string(height) + " rows, above "
                                            : " is above ") +
                                   std::to_string(Bitmap8MaxSide));
    }

    // 8-bit pixels: no biClrUsed means the full 2^8 entries; entries past the
    // 256th are never used and are skipped with the gap before the pixels.
    const uint32_t entries = headers.colourCount == 0 || headers.colourCount > PaletteEntries
                                 ? PaletteEntries
                                 : headers.colourCount;
    const int64_t headersEnd = FileHeaderBytes + headers.infoSize;
    const int64_t tableEnd = headersEnd + ColourEntryBytes * entries;
    const std::string offBits = "bfOffBits " + std::to_string(headers.offBits);
    if (headers.offBits < headersEnd) {
        return FailReading(
            in, offBits + " lies inside the headers, which end at " + std::to_string(headersEnd));
    }
    if (!Announce(in, tableEnd)) {
        return false;
    }
    // The pixels are reached by reading forward only.
    if (headers.offBits < tableEnd) {
        return FailReading(in, offBits + " lies inside the colour table of " +
                                   std::to_string(entries) + " entries, which ends at " +
                                   std::to_string(tableEnd));
    }
    if (headers.offBits > in->size) {
        return FailReading(in, offBits + " lies beyond the end of the file at " +
                                   std::to_string(in->size) + " bytes");
    }
    const int64_t padding = (4 - headers.width % 4) % 4;
    // The last row's padding may be missing; nothing reads it.
    const int64_t pixelBytesInFile = headers.width == 0 || height == 0
                                         ? 0
                                         : (height - 1) * (headers.width + padding) + headers.width;
    if (!Announce(in, int64_t{headers.offBits} + pixelBytesInFile)) {
        return false;
    }
    *layout = BmpLayout{headers.width, static_cast<int32_t>(height), topDown, entries, padding};
    return true;
}

Bitmap8* ReadBitmap8(ByteReader* in) {
    BmpHeaders headers{};
    BmpLayout layout{};
    if (!ReadHeaders(in, &headers) || !CheckLayout(in, headers, &layout)) {
        return nullptr;
    }
    const int64_t width = layout.width;
    const int64_t height = layout.height;
    auto* block = static_cast<uint8_t*>(
        AllocateBlock(in, int64_t{sizeof(Bitmap8)} + PaletteAreaBytes + width * height));
    if (block == nullptr) {
        return nullptr;
    }
    uint8_t* palette = block + sizeof(Bitmap8);
    auto* bitmap =
        new (block) Bitmap8{layout.width, layout.height, palette, palette + PaletteAreaBytes};
    std::memset(bitmap->palette, 0, PaletteAreaBytes);

    uint8_t table[ColourEntryBytes * PaletteEntries];
    ReadBytes(in, table, ColourEntryBytes * layout.entries);
    for (uint32_t i = 0; i < layout.entries; ++i) {
        bitmap->palette[3 * i + 0] = table[4 * i + 2];
        bitmap->palette[3 * i + 1] = table[4 * i + 1];
        bitmap->palette[3 * i + 2] = table[4 * i + 0];
    }
    SkipTo(in, headers.offBits);
    for (int64_t stored = 0; stored < height && !in->failed; ++stored) {
        const int64_t row = layout.topDown ? stored : height - 1 - stored;
        if (stored > 0) {
            uint8_t skipped[3];
            ReadBytes(in, skipped, layout.padding);
        }
        ReadBytes(in, bitmap->pixels + row * width, width);
    }
    if (in->failed) {
        std::free(block);
        return nullptr;
    }
    return bitmap;
}

}  // namespace

Bitmap8* LoadBitmap8(const char* fileName, std::string* reason) {
    return DecodeFile(fileName, reason, ReadBitmap8);
}

Bitmap8* DecodeBitmap8(const uint8_t* bytes, size_t size, std::string* reason) {
    return DecodeMemory(bytes, size, reason, ReadBitmap8);
}

void ReleaseBitmap8(Bitmap8* bitmap) { std::free(bitmap); }
