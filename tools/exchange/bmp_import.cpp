/*
 * Decodes a BMP held in memory into the same structure a decoded PNG uses, either palette indices
 * or RGBA, with its rows top down. The headers are read first and fill a Layout, which then
 * decides between the reader for plain rows and the one for run-length data. All of them share one
 * ByteReader, whose position moves through the file and whose failure carries the reason back to
 * the caller. Sizes and offsets are checked against the file before the pixel buffers are
 * allocated, and a refused file leaves an empty picture.
 */
#include "tools/exchange/bmp_import.h"

#include <algorithm>
#include <vector>

#include "assets/byte_reader.h"

namespace {

// Offsets from the start of the file.
constexpr int64_t PixelOffsetAt = 10;  // bfOffBits
constexpr int64_t FileHeaderBytes = 14;
// Byte 46 of the file; headers of 40 bytes and more have the field at the same place.
constexpr int64_t ColoursUsedAt = FileHeaderBytes + 32;  // biClrUsed
// Byte 54, the first after a 40-byte header. Longer headers keep their own masks at this same
// offset.
constexpr int64_t MasksAt = FileHeaderBytes + 40;        // after a 40-byte header
constexpr uint32_t CoreHeaderBytes = 12;
constexpr uint32_t InfoHeaderBytes = 40;
// The values of the info header's compression field that are accepted here.
constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6;
// A two-byte run gives at most 255 pixels; more pixels than this many a byte
// of RLE data are not encoded, only skipped.
constexpr int64_t RlePixelsPerByte = 128;

// One channel of a BI_BITFIELDS pixel: a contiguous mask, scaled to 8 bits.
struct Channel {
    // Read derives shift and bits from the mask: 0x00ff0000 gives shift 16 and bits 8.
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // Finds the lowest set bit, then the length of the run above it, and returns false when set
    // bits remain beyond that run. 0xf0 gives shift 4 and bits 4 and passes; 0xf3 stops at two
    // bits, and 0xf3 is not 3. Called once on a fresh Channel, as the loops count up from zero.
    bool Read(uint32_t value) {
        mask = value;
        // A zero mask means the channel is absent. It has to leave here, as the search for a set
        // bit below would find none.
        if (mask == 0) return true;
        while (((mask >> shift) & 1) == 0) ++shift;
        while (shift + bits < 32 && ((mask >> (shift + bits)) & 1) != 0) ++bits;
        // A 32-bit run is compared with a constant, because shifting a 32-bit one by 32 is
        // undefined.
        return (mask >> shift) == (bits == 32 ? 0xffffffffu : (uint32_t{1} << bits) - 1);
    }
    uint8_t Of(uint32_t pixel) const {
        if (mask == 0) return 0;  // a channel the file does not have
        const uint32_t v = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits: 1023 of 10 bits becomes 255.
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        const uint32_t top = (uint32_t{1} << bits) - 1;
        // Narrow channels are scaled with rounding, so that full stays full: of 5 bits, 31 gives
        // 255 and 16 gives (4080 + 15) / 31 = 132.
        return static_cast<uint8_t>((v * 255 + top / 2) / top);
    }
};

// What ReadHeaders learns and the two pixel readers rely on without checking again: sides of at
// least 1 and within the limits, a bit depth that fits the compression, and a pixel offset inside
// the file or at its end.
struct Layout {
    int32_t width = 0;
    int32_t height = 0;      // rows
    bool topDown = false;
    int bits = 0;
    uint32_t compression = Rgb;
    int64_t pixelsAt = 0;    // bfOffBits
    Channel red, green, blue, alpha;
};

std::string Size(int64_t width, int64_t height) {
    return std::to_string(width) + " \u00d7 " + std::to_string(height);
}

// Bytes from the reader's position to the end of the file.
int64_t Left(const ByteReader* in) { return in->size - in->position; }

// The file header, the info header, the masks and the colour table, front to
// back. Every field is read only once the file is known to hold it, so each
// refusal is the BMP's own reason rather than the reader's.
bool ReadHeaders(ByteReader* in, Layout* layout, DecodedPng* out, int32_t* tableEntries) {
    const int64_t size = in->size;
    // The size is tested first, so a file of one byte is refused as no BMP before anything is
    // read.
    if (size < 2 || ReadU8(in) != 'B' || ReadU8(in) != 'M') {
        return FailReading(in, "not a BMP file");
    }
    // 18 bytes hold the file header and the info header's own length, which decides how the rest
    // is read.
    if (size < FileHeaderBytes + 4) return FailReading(in, "the file ends inside its headers");
    SkipTo(in, PixelOffsetAt);
    const uint32_t offBits = ReadU32(in);
    const uint32_t headerBytes = ReadU32(in);
    if (headerBytes != CoreHeaderBytes && headerBytes < InfoHeaderBytes) {
        return FailReading(in, "its info header of " + std::to_string(headerBytes) +
                                   " bytes is no BMP header (12, or 40 and more)");
    }
    // Cannot go negative: the file has at least 18 bytes by now.
    if (headerBytes > size - FileHeaderBytes) {
        return FailReading(in, "the file ends inside its headers");
    }
    int64_t width, height;
    int64_t entryBytes;
    uint32_t used = 0;
    if (headerBytes == CoreHeaderBytes) {
        // The 12-byte header has unsigned 16-bit sides and neither a compression nor a colour
        // count. Such a file is therefore bottom up, uncompressed and has a full colour table.
        width = ReadU16(in);
        height = ReadU16(in);
        ReadU16(in);  // planes
        layout->bits = ReadU16(in);
        entryBytes = 3;
    } else {
        width = ReadI32(in);
        height = ReadI32(in);
        ReadU16(in);  // planes
        layout->bits = ReadU16(in);
        layout->compression = ReadU32(in);
        // Passes over the image size and the two resolutions, from byte 34 to 46.
        SkipTo(in, ColoursUsedAt);
        used = ReadU32(in);
        entryBytes = 4;
    }
    const int bits = layout->bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return FailReading(in, std::to_string(bits) + "-bit pixels are not read; a BMP here has "
                                                      "1, 4, 8, 24 or 32 bits a pixel");
    }
    const uint32_t c = layout->compression;
    const bool fits = c == Rgb || (c == Rle8 && bits == 8) || (c == Rle4 && bits == 4) ||
                      ((c == BitFields || c == AlphaBitFields) && bits == 32);
    if (!fits) {
        return FailReading(in, "compression " + std::to_string(c) + " with " +
                                   std::to_string(bits) +
                                   "-bit pixels is not read (uncompressed, RLE8 for 8 bits, RLE4 "
                                   "for 4, bit fields for 32)");
    }
    layout->topDown = height < 0;
    // Height is held in 64 bits, so negating the lowest 32-bit value does not overflow.
    if (layout->topDown) height = -height;
    if (layout->topDown && (c == Rle8 || c == Rle4)) {
        return FailReading(in, "its RLE rows are stored top down, which BMP does not allow");
    }
    if (width < 1 || height < 1) {
        return FailReading(in, "the picture is " + Size(width, height) + " pixels; it has none");
    }
    // These limits come before the narrowing to 32 bits below and before any allocation that
    // depends on the sides. The product of two 32-bit sides fits in 64 bits.
    if (width > PngMaxSide || height > PngMaxSide || width * height > PngMaxPixels) {
        return FailReading(in, "the picture is " + Size(width, height) + " pixels; at most " +
                                   std::to_string(PngMaxSide) + " each way and " +
                                   std::to_string(PngMaxPixels) + " in all");
    }
    layout->width = static_cast<int32_t>(width);
    layout->height = static_cast<int32_t>(height);

    // The end of what has been read so far. It moves on past the masks and the colour table, and
    // the pixels may not start before it.
    int64_t at = FileHeaderBytes + headerBytes;
    if (c == BitFields || c == AlphaBitFields) {
        // The masks follow a 40-byte header, and are part of longer ones;
        // the colour table follows whichever ends last.
        const bool alphaInHeader = headerBytes >= InfoHeaderBytes + 16;
        // A header of 56 bytes or more has room for a fourth mask; one of 52 stops after blue.
        const int64_t maskCount = c == AlphaBitFields || alphaInHeader ? 4 : 3;
        // With a 40-byte header three masks end at 54 + 12 = 66, and that counts. A 124-byte
        // header ends at 138, past its own masks, and stays at 138.
        at = std::max(at, MasksAt + 4 * maskCount);
        if (at > size) return FailReading(in, "the file ends inside its bit-field masks");
        SkipTo(in, MasksAt);
        const uint32_t redMask = ReadU32(in);
        const uint32_t greenMask = ReadU32(in);
        const uint32_t blueMask = ReadU32(in);
        // Without a stored alpha mask the channel stays absent, and ReadRows makes those pixels
        // opaque.
        const uint32_t alphaMask = maskCount == 4 ? ReadU32(in) : 0;
        if (!layout->red.Read(redMask) || !layout->green.Read(greenMask) ||
            !layout->blue.Read(blueMask) || !layout->alpha.Read(alphaMask)) {
            return FailReading(in, "a bit-field mask is not one run of bits");
        }
    }
    if (bits <= 8) {
        const uint32_t most = uint32_t{1} << bits;
        // Zero stands for a full table, and a count above what the depth can index is cut to it.
        // At 4 bits, 0 and 300 both give 16, while 10 stays 10.
        const uint32_t entries = used == 0 || used > most ? most : used;
        if (at > size || (size - at) / entryBytes < entries) {
            return FailReading(in, "the file ends inside its colour table of " +
                                       std::to_string(entries) + " entries");
        }
        SkipTo(in, at);
        // The palette gets all the colours the bit depth can index, black where the file has none,
        // so every index a pixel can hold has an entry. At 4 bits with 10 entries it has 48 bytes,
        // the last 18 of them zero. tableEntries keeps the 10 for the caller.
        out->palette.assign(3 * static_cast<size_t>(most), 0);
        for (uint32_t e = 0; e < entries; ++e) {
            // Stored blue, green, red, and in the longer headers one byte unused.
            out->palette[3 * e + 2] = ReadU8(in);
            out->palette[3 * e + 1] = ReadU8(in);
            out->palette[3 * e] = ReadU8(in);
            if (entryBytes == 4) ReadU8(in);
        }
        at += entries * entryBytes;
        *tableEntries = static_cast<int32_t>(entries);
    }
    // A gap between the headers and the pixels is allowed. An offset equal to the file size passes
    // here, and the pixel readers then refuse it for having no data.
    if (offBits < at || offBits > size) {
        return FailReading(in, "its pixels are said to start at byte " + std::to_string(offBits) +
                                   ", outside the " + std::to_string(size) +
                                   "-byte file or inside its headers");
    }
    layout->pixelsAt = offBits;
    return !in->failed;
}

bool ReadRows(ByteReader* in, const Layout& layout, DecodedPng* out) {
    const int64_t rowBits = int64_t{layout.width} * layout.bits;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so 15 bytes of data in a
    // stride of 16.
    const int64_t stride = (rowBits + 31) / 32 * 4;
    const int64_t rowBytes = (rowBits + 7) / 8;
    const int64_t available = in->size - layout.pixelsAt;
    // The last row may lack its padding.
    if ((layout.height - 1) * stride + rowBytes > available) {
        // Past this check no row read can run over the end of the file.
        return FailReading(in, "the file ends inside its pixel rows (" +
                                   std::to_string(available) + " bytes of " +
                                   std::to_string(layout.height * stride) + ")");
    }
    const size_t width = static_cast<size_t>(layout.width);
    const size_t pixels = width * static_cast<size_t>(layout.height);
    bool anyAlpha = false;
    if (layout.bits <= 8) {
        out->form = PngForm::Indexed;
        out->indices.resize(pixels);
    } else {
        out->form = PngForm::Colour;
        out->rgba.resize(4 * pixels);
    }
    // One stored row, without its padding; 32-bit pixels are read a value at a time.
    std::vector<uint8_t> row(layout.bits == 32 ? 0 : static_cast<size_t>(rowBytes));
    for (int32_t r = 0; r < layout.height; ++r) {
        // Each row is found from its own start, which passes the padding of the one before. For
        // 32-bit pixels the buffer is empty, so nothing is consumed here and the loop reads the
        // values itself.
        SkipTo(in, layout.pixelsAt + r * stride);
        ReadBytes(in, row.data(), static_cast<int64_t>(row.size()));
        // Bottom-up files store the lowest row first: of 3 rows, stored row 0 becomes y 2.
        const size_t y = static_cast<size_t>(layout.topDown ? r : layout.height - 1 - r);
        for (size_t x = 0; x < width; ++x) {
            const size_t i = y * width + x;
            switch (layout.bits) {
            // The leftmost pixel is in the highest bit: x 10 is bit 5 of byte 1.
            case 1: out->indices[i] = (row[x / 8] >> (7 - x % 8)) & 1; break;
            // The left pixel of a pair is in the high nibble.
            case 4: out->indices[i] = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15; break;
            case 8: out->indices[i] = row[x]; break;
            case 24: {
                const uint8_t* p = &row[3 * x];
                uint8_t* rgba = &out->rgba[4 * i];
                // Stored as blue, green, red; the output wants red first.
                rgba[0] = p[2];
                rgba[1] = p[1];
                rgba[2] = p[0];
                rgba[3] = 255;
                break;
            }
            default: {
                const uint32_t value = ReadU32(in);
                uint8_t* rgba = &out->rgba[4 * i];
                if (layout.compression == Rgb) {  // blue, green, red, alpha or unused
                    rgba[0] = static_cast<uint8_t>(value >> 16);
                    rgba[1] = static_cast<uint8_t>(value >> 8);
                    rgba[2] = static_cast<uint8_t>(value);
                    rgba[3] = static_cast<uint8_t>(value >> 24);
                    // Whether the fourth byte means alpha is known only after the last pixel, so
                    // it is stored as found and noted here.
                    anyAlpha |= rgba[3] != 0;
                } else {
                    rgba[0] = layout.red.Of(value);
                    rgba[1] = layout.green.Of(value);
                    rgba[2] = layout.blue.Of(value);
                    rgba[3] = layout.alpha.mask == 0 ? 255 : layout.alpha.Of(value);
                }
            }
            }
        }
    }
    // When the fourth byte is zero in every pixel it is taken as unused, or the whole picture
    // would be transparent. One nonzero byte is enough to keep all of them as alpha.
    if (layout.bits == 32 && layout.compression == Rgb && !anyAlpha) {
        for (size_t i = 0; i < pixels; ++i) out->rgba[4 * i + 3] = 255;
    }
    return !in->failed;
}

// RLE8 and RLE4: runs and escapes, rows bottom up.
bool ReadRle(ByteReader* in, const Layout& layout, DecodedPng* out) {
    const char* name = layout.bits == 8 ? "RLE8" : "RLE4";
    const int64_t available = in->size - layout.pixelsAt;
    const int64_t pixels = int64_t{layout.width} * layout.height;
    // Refuses before allocating: 100 bytes of data may claim at most 12800 pixels.
    if (pixels > available * RlePixelsPerByte) {
        return FailReading(in, std::string("its ") + name + " data of " +
                                   std::to_string(available) + " bytes cannot encode " +
                                   Size(layout.width, layout.height) + " pixels");
    }
    out->form = PngForm::Indexed;
    // Pixels that a delta, an early end of line or an early end of bitmap passes over keep index
    // 0.
    out->indices.assign(static_cast<size_t>(pixels), 0);
    const int64_t width = layout.width;
    // x and row are the place of the next pixel; x may equal the width once a row is full.
    int64_t x = 0, row = 0;  // row counts from the bottom
    SkipTo(in, layout.pixelsAt);
    const auto fault = [&](int64_t where, const std::string& what) {
        return FailReading(in, std::string(name) + " data at byte " + std::to_string(where) +
                                   ": " + what);
    };
    const auto pixelName = [&]() {
        return "(" + std::to_string(x) + ", " + std::to_string(layout.height - 1 - row) + ")";
    };
    // Does not check its place: the row and the length of the run are tested before it is called.
    const auto put = [&](int64_t column, uint8_t index) {
        out->indices[static_cast<size_t>((layout.height - 1 - row) * width + column)] = index;
    };
    while (!in->failed) {
        // Kept so that a refusal names the byte where the operation starts, not where reading
        // stopped.
        const int64_t op = in->position;
        // The end-of-bitmap mark is required, even when all the pixels have been given.
        if (Left(in) < 2) return fault(op, "the data ends before its end-of-bitmap mark");
        const uint8_t count = ReadU8(in);
        const uint8_t value = ReadU8(in);
        // A nonzero count is an encoded run. After a zero count, 3 to 255 is the length of an
        // absolute run, and 0, 1 and 2 are the escapes handled below.
        if (count != 0 || value > 2) {
            // An end of line after the top row leaves row equal to the height. That alone is
            // accepted, since the end-of-bitmap mark may follow; pixels there are not.
            if (row >= layout.height) {
                return fault(op, "pixels after the last of the " +
                                     std::to_string(layout.height) + " rows");
            }
            const int64_t run = count != 0 ? count : value;
            // Runs do not wrap: one may fill the row exactly, but the next row starts only after
            // an end of line or a delta.
            if (x + run > width) {
                return fault(op, "a run of " + std::to_string(run) + " pixels from " + pixelName() +
                                     " passes the end of its row (width " + std::to_string(width) +
                                     ")");
            }
            if (count != 0) {  // encoded: one index, or two nibbles in turn
                for (int64_t k = 0; k < run; ++k) {
                    // In RLE4 the two nibbles alternate, the high one first: count 5 with value
                    // 0x3a gives 3, 10, 3, 10, 3.
                    const uint8_t index = layout.bits == 8 ? value
                                          : k % 2 == 0     ? static_cast<uint8_t>(value >> 4)
                                                           : static_cast<uint8_t>(value & 15);
                    put(x + k, index);
                }
            } else {  // absolute: run indices, padded to a 16-bit boundary
                const int64_t dataBytes = layout.bits == 8 ? run : (run + 1) / 2;
                // In RLE4 a run of 5 has 3 data bytes and takes 4; in RLE8 a run of 4 takes just
                // its 4.
                const int64_t padded = (dataBytes + 1) / 2 * 2;
                if (Left(in) < padded) {
                    return fault(op, "the data ends inside a run of " + std::to_string(run) +
                                         " pixels");
                }
                const int64_t end = in->position + padded;
                uint8_t byte = 0;
                for (int64_t k = 0; k < run; ++k) {
                    // RLE4 takes a new byte at every second pixel and uses its low nibble for the
                    // odd one.
                    if (layout.bits == 8 || k % 2 == 0) byte = ReadU8(in);
                    const uint8_t index = layout.bits == 8 ? byte
                                          : k % 2 == 0     ? static_cast<uint8_t>(byte >> 4)
                                                           : static_cast<uint8_t>(byte & 15);
                    put(x + k, index);
                }
                // Passes the padding byte, if there is one, so the next operation starts on its
                // 16-bit boundary.
                SkipTo(in, end);
            }
            x += run;
        } else if (value == 0) {  // end of line
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            // Bytes after the mark are not looked at.
            return true;
        } else {  // delta: right and up
            if (Left(in) < 2) return fault(op, "the data ends inside a delta");
            const int64_t dx = ReadU8(in);
            const int64_t dy = ReadU8(in);
            // A delta may stop just past the last column, as a full row does, but has to land on a
            // row of the picture.
            if (x + dx > width || row + dy >= layout.height) {
                return fault(op, "a move of (" + std::to_string(dx) + ", " + std::to_string(dy) +
                                     ") from " + pixelName() + " leaves the " +
                                     Size(layout.width, layout.height) + " picture");
            }
            x += dx;
            row += dy;
        }
    }
    // Reached only when the reader itself has failed; the other ways out return from inside the
    // loop.
    return false;
}

}  // namespace

// Both outputs are reset before reading and again on a refusal, because the headers may have
// filled the palette before the pixels turn out bad. On success tableEntries is the number of
// colours the file stored, or 0 for 24 and 32 bits.
bool DecodeUserBmp(const uint8_t* bytes, size_t size, DecodedPng* out, int32_t* tableEntries,
                   std::string* reason) {
    *out = DecodedPng();
    *tableEntries = 0;
    ByteReader in = MemoryReader(bytes, size, reason);
    Layout layout;
    bool read = ReadHeaders(&in, &layout, out, tableEntries);
    if (read) {
        read = layout.compression == Rle8 || layout.compression == Rle4
                   ? ReadRle(&in, layout, out)
                   : ReadRows(&in, layout, out);
    }
    if (!read) {
        *out = DecodedPng();
        *tableEntries = 0;
        return false;
    }
    // The sides are set last, so they are nonzero only for a picture that was read whole.
    out->width = layout.width;
    out->height = layout.height;
    return true;
}
