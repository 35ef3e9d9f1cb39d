/*
 * Builds a table of spoiled input files together with the exact answer expected for each. The
 * CaseTable constructor does all the work: it reads sizes out of the default files with Le, makes
 * altered copies with helpers such as WithLe and Cut, and appends the results to cases. Expected
 * byte counts are computed in 64 bits from the same sizes, so they stay right where a 32-bit sum
 * would wrap. The expected reasons also fix the order of the loaders' checks, since a file wrong
 * in several ways must be refused for one particular reason.
 */
#pragma once
// The ways each of the six data files can be wrong, made from the default data
// set. A case copies the set, spoils one file (two for the one overflow that no
// single file reaches) and says what the programs must answer at each screen
// size: the file their line names and its reason, or nothing for data that
// must be accepted. Sizes come from the set itself, so the table holds for any
// set `demo-assets make` writes, as long as its bitmaps are 8-bit, bottom-up,
// with 256 colours and widths that need no row padding.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bad_data {

using Bytes = std::vector<uint8_t>;

// Each name must be a key of the map handed to CaseTable, which looks the files up with at() and
// so throws on a missing one.
constexpr const char* SceneFiles[] = {"veltor.bmp",  "korea.bmp", "rimbo.bin",
                                      "palette.bin", "tile.bin",  "map.bin"};

// Stands for the case's directory in a reason.
constexpr const char* DirectoryMark = "{dir}";

// What a program answers at one screen size.
struct Verdict {
    std::string file;    // the file its line names; empty when it must run
    std::string reason;  // what follows `cannot load "<file>": `
    std::string line = {};  // the whole line instead, for a refusal that is no file's
                            // (file is then the one whose step refuses)
    bool Accepted() const { return file.empty(); }
};

enum class Placement {
    Bytes,  // the file holds the bytes given
    Missing,
    Directory,    // a directory of that name
    Unreadable,   // mode 000
    SymlinkLoop,  // a symbolic link to itself
};

// The bytes count only with Placement::Bytes; the table leaves them empty for the other
// placements.
struct Spoil {
    std::string file;
    Placement placement = Placement::Bytes;
    Bytes bytes;
};

// A case owns its file contents and expected texts, so it can be used without the default set it
// was made from.
struct BadDataCase {
    std::string name;
    std::vector<Spoil> spoils;
    Verdict at640x480;  // demo-ddraw, and demo-assets check, which checks for the larger screen
    Verdict at480x272;  // demo-gdi
};

// Goes from the highest byte down, so 36 04 00 00 gives 0x436, which is 1078. The result is not
// sign-extended: callers that want a signed 16-bit number cast it to int16_t. A read past the end
// throws, because at() checks the index.
inline uint32_t Le(const Bytes& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes.at(at + size_t(i));
    return value;
}

// Takes the bytes by value and returns the changed copy, so the default file stays intact for the
// next case and calls can be nested to change two fields. Bits of value above size bytes are
// dropped.
inline Bytes WithLe(Bytes bytes, size_t at, int size, uint32_t value) {
    for (int i = 0; i < size; ++i)
        bytes.at(at + size_t(i)) = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

// Negative numbers are stored as two's complement: -1 becomes FF FF and -32768 becomes 00 80.
inline Bytes With16(const Bytes& bytes, size_t at, int32_t value) {
    return WithLe(bytes, at, 2, static_cast<uint32_t>(value));
}
// The 64-bit parameter takes signed and unsigned fields alike; -1 and 4294967295 both store FF FF
// FF FF.
inline Bytes With32(const Bytes& bytes, size_t at, int64_t value) {
    return WithLe(bytes, at, 4, static_cast<uint32_t>(value));
}

// The size must not exceed that of bytes, or the end iterator would lie outside the vector.
inline Bytes Cut(const Bytes& bytes, size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

inline std::string EndsAfter(int64_t held, int64_t needed) {
    return "file ends after " + std::to_string(held) + " of " + std::to_string(needed) + " bytes";
}

inline std::string Str(int64_t value) { return std::to_string(value); }

const std::string Times = " \u00d7 ";

// An 8-bit bitmap as the default set stores it: bottom-up rows of width bytes.
struct StoredBitmap {
    int32_t width;
    int32_t height;
    uint32_t offBits;
    // Both pointers lead into the Bytes given to ReadStored, which must outlive this view and must
    // not be resized meanwhile.
    const uint8_t* colourTable;  // 256 entries of blue, green, red, reserved
    const uint8_t* rows;         // bottom row first
};

// The offsets are those of a BMP with a 40-byte info header: bfOffBits at 10, biWidth at 18,
// biHeight at 22, and the colour table at 14 + 40 = 54.
inline StoredBitmap ReadStored(const Bytes& bmp) {
    return StoredBitmap{static_cast<int32_t>(Le(bmp, 18, 4)), static_cast<int32_t>(Le(bmp, 22, 4)),
                        Le(bmp, 10, 4), bmp.data() + 54, bmp.data() + Le(bmp, 10, 4)};
}

// Headers of a bottom-up BMP with the given depth, compression and table.
inline Bytes BmpHeaders(const StoredBitmap& image, uint16_t bitCount, uint32_t compression,
                        uint32_t colours, uint32_t pixelBytes) {
    // The vector is sized for headers and colour table and filled with zeros, so fields not set
    // below are 0. Its size is also the offset of the pixels: 54 without a table, 118 with 16
    // colours, 1078 with 256. The caller appends exactly pixelBytes bytes.
    Bytes out(54 + 4 * size_t(colours), 0);
    out[0] = 'B';
    out[1] = 'M';
    out = With32(out, 2, int64_t(out.size()) + pixelBytes);
    out = With32(out, 10, int64_t(out.size()));
    out = With32(out, 14, 40);
    out = With32(out, 18, image.width);
    out = With32(out, 22, image.height);
    out = With16(out, 26, 1);
    out = With16(out, 28, bitCount);
    out = With32(out, 30, compression);
    out = With32(out, 34, pixelBytes);
    out = With32(out, 46, colours);
    // Copies only the first colours entries, which image.colourTable must hold; with 0 colours
    // nothing is copied.
    for (size_t i = 0; i < 4 * size_t(colours); ++i) out[54 + i] = image.colourTable[i];
    return out;
}

// The same picture as a true 24-bit BMP: no colour table, three bytes a pixel.
inline Bytes As24Bit(const Bytes& bmp) {
    const StoredBitmap image = ReadStored(bmp);
    // Rounds the row up to a multiple of four bytes, as BMP requires: 5 pixels take 15 bytes, (15
    // + 3) & ~3 = 16.
    const size_t rowBytes = (size_t(image.width) * 3 + 3) & ~size_t{3};
    Bytes out = BmpHeaders(image, 24, 0, 0, static_cast<uint32_t>(rowBytes * size_t(image.height)));
    for (int32_t y = 0; y < image.height; ++y) {
        Bytes row(rowBytes, 0);
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t index = image.rows[size_t(y) * size_t(image.width) + size_t(x)];
            // Table entries and 24-bit pixels both run blue, green, red, so three bytes are copied
            // in order and the reserved fourth is left out.
            for (int c = 0; c < 3; ++c)
                row[3 * size_t(x) + size_t(c)] = image.colourTable[4 * index + size_t(c)];
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// As a 4-bit BMP of 16 colours: two pixels a byte, the high nibble first.
inline Bytes As4Bit(const Bytes& bmp) {
    const StoredBitmap image = ReadStored(bmp);
    // 5 pixels need 3 bytes, which round up to 4.
    const size_t rowBytes = ((size_t(image.width) + 1) / 2 + 3) & ~size_t{3};
    Bytes out = BmpHeaders(image, 4, 0, 16, static_cast<uint32_t>(rowBytes * size_t(image.height)));
    for (int32_t y = 0; y < image.height; ++y) {
        Bytes row(rowBytes, 0);
        for (int32_t x = 0; x < image.width; ++x) {
            // Only the low four bits of the index fit, so 0x2A becomes 0x0A. The colours may
            // change, but each index stays within the 16 entries written.
            const uint8_t index = image.rows[size_t(y) * size_t(image.width) + size_t(x)] & 15;
            // The row starts as zeros, so the two halves can be OR-ed in: pixels 3 and 10 give
            // 0x3A.
            row[size_t(x) / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// As an RLE8-compressed BMP: runs of up to 255 equal pixels, an end-of-line
// mark after each row and an end-of-bitmap mark after the last.
inline Bytes AsRle8(const Bytes& bmp) {
    const StoredBitmap image = ReadStored(bmp);
    // The rows are encoded before the headers are made because the headers state the size of the
    // compressed data.
    Bytes encoded;
    for (int32_t y = 0; y < image.height; ++y) {
        const uint8_t* row = image.rows + size_t(y) * size_t(image.width);
        for (int32_t x = 0; x < image.width;) {
            // A run starts at one pixel, so x always advances. The count must fit one byte: 600
            // equal pixels become runs of 255, 255 and 90.
            int32_t run = 1;
            while (x + run < image.width && run < 255 && row[x + run] == row[x]) ++run;
            encoded.push_back(static_cast<uint8_t>(run));
            encoded.push_back(row[x]);
            x += run;
        }
        encoded.push_back(0);
        // The pair 0 0 ends a row; the last row gets 0 1, the end of the bitmap, in its place.
        encoded.push_back(y + 1 == image.height ? 1 : 0);
    }
    Bytes out = BmpHeaders(image, 8, 1, 256, static_cast<uint32_t>(encoded.size()));
    out.insert(out.end(), encoded.begin(), encoded.end());
    return out;
}

// The top-left width x height cells of a map, as a map file.
inline Bytes SubMap(const Bytes& map, int32_t width, int32_t height) {
    // The source rows keep the stored width as their stride, while the copy has only width cells a
    // row. Neither width nor height may exceed the stored size.
    const int32_t storedWidth = static_cast<int32_t>(Le(map, 0, 2));
    Bytes out{0, 0, 0, 0};
    out = With16(out, 0, width);
    out = With16(out, 2, height);
    for (int32_t r = 0; r < height; ++r) {
        // Four header bytes, then two bytes a cell: with a stored width of 100, row 2 starts at 4
        // + 2 x 200 = 404.
        const size_t from = 4 + 2 * (size_t(r) * size_t(storedWidth));
        out.insert(out.end(), map.begin() + std::ptrdiff_t(from),
                   map.begin() + std::ptrdiff_t(from + 2 * size_t(width)));
    }
    return out;
}

// The first cell, row by row, that names a tile at or above limit.
inline std::string FirstCellAtLeast(const Bytes& map, int32_t limit) {
    const int32_t width = static_cast<int32_t>(Le(map, 0, 2));
    const int32_t height = static_cast<int32_t>(Le(map, 2, 2));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int16_t tile =
                static_cast<int16_t>(Le(map, 4 + 2 * (size_t(r) * size_t(width) + size_t(c)), 2));
            // The cell is compared as a signed number, so 0xFFFF counts as -1 and is passed over.
            // With limit 1, a map whose first nonzero cell is a 5 in column 3 of row 0 gives "(3,
            // 0) names tile 5".
            if (tile >= limit) {
                return "(" + Str(c) + ", " + Str(r) + ") names tile " + Str(tile);
            }
        }
    }
    return "(none)";
}

// Fills cases completely while it is constructed; afterwards the table is only read. The private
// helpers each append to cases, and their order is the order of the table.
class CaseTable {
public:
    explicit CaseTable(const std::map<std::string, Bytes>& data) : data(data) {
        for (const char* file : SceneFiles) AddEveryFileCases(file);
        AddBitmapCases("veltor.bmp");
        AddBitmapCases("korea.bmp");
        AddAnimationCases();
        AddPaletteCases();
        AddTileSetCases();
        AddMapCases();
        AddRingCases();
    }

    std::vector<BadDataCase> cases;

private:
    const Bytes& Of(const std::string& file) const { return data.at(file); }

    // The same verdict at both screen sizes.
    void Add(const std::string& name, std::vector<Spoil> spoils, const Verdict& both) {
        // The spoils are moved in, while the verdict is copied twice so that a caller can still
        // change one of the two through cases.back().
        cases.push_back(BadDataCase{name, std::move(spoils), both, both});
    }
    void Reject(const std::string& file, const std::string& what, Bytes bytes,
                const std::string& reason) {
        Add(file + ": " + what, {Spoil{file, Placement::Bytes, std::move(bytes)}},
            Verdict{file, reason});
    }
    // An empty Verdict stands for acceptance, since Accepted looks only at the file name.
    void Accept(const std::string& file, const std::string& what, Bytes bytes) {
        Add(file + ": " + what + " (accepted)", {Spoil{file, Placement::Bytes, std::move(bytes)}},
            Verdict{});
    }

    // How many bytes a reader checks for first.
    static int64_t FirstAnnounced(const std::string& file) {
        // A file of fixed size is asked for whole, while one with a header is asked for its header
        // first. So an empty map.bin is reported as 0 of 4 bytes, and an empty rimbo.bin as 0 of
        // 31620.
        if (file == "rimbo.bin") return 10 * 3162;
        if (file == "palette.bin") return 768;
        if (file == "tile.bin" || file == "map.bin") return 4;
        return 14;  // a BMP's file header
    }

    void AddEveryFileCases(const std::string& file) {
        // The reason holds DirectoryMark, not a path, because the directory is not known when the
        // table is built; it has to be replaced before the texts are compared.
        Add(file + ": missing", {Spoil{file, Placement::Missing, {}}},
            Verdict{file, std::string("no such file in ") + DirectoryMark +
                              " (make one with: demo-assets make DIR)"});
        Reject(file, "empty", {}, EndsAfter(0, FirstAnnounced(file)));
        Add(file + ": a directory in its place", {Spoil{file, Placement::Directory, {}}},
            Verdict{file, "is a directory"});
        // strerror supplies the platform's own wording for the error, so the expected text is not
        // tied to one C library.
        Add(file + ": unreadable (mode 000)", {Spoil{file, Placement::Unreadable, {}}},
            Verdict{file, std::string("cannot be read: ") + std::strerror(EACCES)});
        Add(file + ": a symbolic link to itself", {Spoil{file, Placement::SymlinkLoop, {}}},
            Verdict{file, std::string("cannot be read: ") + std::strerror(ELOOP)});
        // Sizes are lower bounds: a thousand surplus bytes after the announced data must not cause
        // a refusal.
        Bytes longer = Of(file);
        longer.insert(longer.end(), 1000, 0xAB);
        Accept(file, "longer than it announces", longer);
    }

    void AddBitmapCases(const std::string& file) {
        const Bytes& bmp = Of(file);
        const StoredBitmap image = ReadStored(bmp);
        const int64_t size = int64_t(bmp.size());
        const int64_t offBits = image.offBits;  // 1078: 14 + 40 + 256 entries
        // Holds only because the stored width needs no row padding.
        const int64_t pixelsEnd = offBits + int64_t(image.width) * image.height;

        // Cut at each boundary of the layout and inside each part.
        const struct {
            const char* where;
            int64_t size;
            // What the reader asks for at that stage: 14 for the file header, 18 to reach the end
            // of biSize, 54 once biSize is known to be 40, then everything up to the pixels, then
            // the pixels. A cut exactly on a boundary is therefore reported against the next
            // stage.
            int64_t needed;
        } cuts[] = {
            {"inside bfType", 1, 14},
            {"after bfType", 2, 14},
            {"inside the file header", 9, 14},
            {"after the file header", 14, 18},
            {"inside biSize", 16, 18},
            {"after biSize", 18, 54},
            {"inside the info header", 40, 54},
            {"after the info header", 54, offBits},
            {"inside the colour table", 54 + 512, offBits},
            {"inside the last colour entry", offBits - 3, offBits},
            {"after the colour table", offBits, pixelsEnd},
            {"in the middle of the pixels", offBits + (pixelsEnd - offBits) / 2, pixelsEnd},
            {"one byte short", size - 1, pixelsEnd},
        };
        for (const auto& cut : cuts) {
            Reject(file, "cut " + std::string(cut.where) + " (" + Str(cut.size) + " bytes)",
                   Cut(bmp, size_t(cut.size)), EndsAfter(cut.size, cut.needed));
        }

        // The expected reason shows the two bytes in file order: "MB" is 0x4D 0x42.
        Bytes signature = bmp;
        signature[0] = 'M';
        signature[1] = 'B';
        Reject(file, "bfType \"MB\"", signature, "no \"BM\" signature (bfType is 0x4D 0x42)");
        // Starts again from the stored file, so that only the second byte is wrong this time.
        signature = bmp;
        signature[1] = 'm';
        Reject(file, "bfType \"Bm\"", signature, "no \"BM\" signature (bfType is 0x42 0x6D)");

        Reject(file, "biSize 0", With32(bmp, 14, 0), "biSize 0 is below 40");
        Reject(file, "biSize 39", With32(bmp, 14, 39), "biSize 39 is below 40");
        // One byte more of info header moves the colour table to 55, and its 1024 bytes then end
        // at 1079, one past the stored bfOffBits of 1078.
        Reject(file, "biSize 41", With32(bmp, 14, 41),
               "bfOffBits " + Str(offBits) + " lies inside the colour table of 256 entries, " +
                   "which ends at " + Str(offBits + 1));
        // 14 + 4294967295 is 4294967309. In 32 bits the sum would wrap to 13 and the file would
        // seem long enough.
        Reject(file, "biSize 4294967295", With32(bmp, 14, 0xFFFFFFFFu),
               EndsAfter(size, 14 + int64_t{0xFFFFFFFFu}));

        // Rows are padded to four bytes, but the last row's padding is not demanded. For 5 x 3
        // pixels the padding is 3, and 2 x 8 + 5 = 21 bytes are needed after bfOffBits.
        const auto rowsNeeded = [&](int64_t width, int64_t height) {
            const int64_t padding = (4 - width % 4) % 4;
            return offBits + (height - 1) * (width + padding) + width;
        };
        for (int64_t width : {int64_t{-1}, int64_t{INT32_MIN}}) {
            Reject(file, "biWidth " + Str(width), With32(bmp, 18, width),
                   "biWidth " + Str(width) + " is negative");
        }
        // 32768 is the first width over the limit. The next case takes 32767, which passes the
        // limit and so must fail on the file's length instead.
        for (int64_t width : {int64_t{32768}, int64_t{INT32_MAX}}) {
            Reject(file, "biWidth " + Str(width), With32(bmp, 18, width),
                   "biWidth " + Str(width) + " is above 32767");
        }
        Reject(file, "biWidth 32767", With32(bmp, 18, 32767),
               EndsAfter(size, rowsNeeded(32767, image.height)));
        // The stored width is a multiple of four, so one more pixel adds three bytes of padding as
        // well, and each row but the last grows by four bytes.
        Reject(file, "biWidth one more", With32(bmp, 18, image.width + 1),
               EndsAfter(size, rowsNeeded(image.width + 1, image.height)));
        for (int64_t height : {int64_t{32768}, int64_t{INT32_MAX}}) {
            Reject(file, "biHeight " + Str(height), With32(bmp, 22, height),
                   "biHeight " + Str(height) + " is above 32767");
        }
        // A negative height means rows stored top first, and its magnitude has the same limit.
        // Negating INT32_MIN gives 2147483648, which fits only because height is 64 bits wide
        // here.
        for (int64_t height : {int64_t{-32768}, int64_t{INT32_MIN}}) {
            Reject(file, "biHeight " + Str(height), With32(bmp, 22, height),
                   "biHeight " + Str(height) + " means " + Str(-height) + " rows, above 32767");
        }
        Reject(file, "biHeight one more", With32(bmp, 22, image.height + 1),
               EndsAfter(size, rowsNeeded(image.width, image.height + 1)));
        // Both sides are at their limit: 32766 rows of 32768 bytes and a last one of 32767 make
        // 1,073,709,055 bytes after bfOffBits.
        Reject(file, "biWidth x biHeight 32767 x 32767", With32(With32(bmp, 18, 32767), 22, 32767),
               EndsAfter(size, rowsNeeded(32767, 32767)));
        // The product is 2^32, which is 0 in 32 bits. The width must be refused before any product
        // is formed, which is why the reason names biWidth alone.
        Reject(file, "biWidth x biHeight 65536 x 65536, beyond 32 bits",
               With32(With32(bmp, 18, 65536), 22, 65536), "biWidth 65536 is above 32767");

        // Only the field is changed here and the pixels stay 8-bit. The files converted by
        // As24Bit, As4Bit and AsRle8 below are consistent in themselves and must get the same
        // answers.
        for (int64_t bits : {0, 1, 4, 16, 24, 32, 65535}) {
            Reject(file, "biBitCount " + Str(bits), With16(bmp, 28, int32_t(bits)),
                   "biBitCount " + Str(bits) + " is not 8");
        }
        for (int64_t compression : {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{0xFFFFFFFFu}}) {
            Reject(file, "biCompression " + Str(compression), With32(bmp, 30, compression),
                   "biCompression " + Str(compression) + " is not 0 (BI_RGB, uncompressed)");
        }
        Reject(file, "a true 24-bit BMP", As24Bit(bmp), "biBitCount 24 is not 8");
        Reject(file, "a true 4-bit BMP", As4Bit(bmp), "biBitCount 4 is not 8");
        Reject(file, "a true RLE8 BMP", AsRle8(bmp),
               "biCompression 1 is not 0 (BI_RGB, uncompressed)");

        // 53 is the last offset inside the 14 + 40 bytes of headers.
        for (int64_t at : {int64_t{0}, int64_t{53}}) {
            Reject(file, "bfOffBits " + Str(at), With32(bmp, 10, at),
                   "bfOffBits " + Str(at) + " lies inside the headers, which end at 54");
        }
        Reject(file, "bfOffBits one short", With32(bmp, 10, offBits - 1),
               "bfOffBits " + Str(offBits - 1) + " lies inside the colour table of 256 entries, " +
                   "which ends at " + Str(offBits));
        // The stored file ends exactly with its pixels, so moving their start by one byte leaves
        // one missing.
        Reject(file, "bfOffBits one more", With32(bmp, 10, offBits + 1),
               EndsAfter(size, pixelsEnd + 1));
        // A start beyond the end of the file has a reason of its own and is not reported as
        // missing pixels.
        for (int64_t at : {size + 1, int64_t{0xFFFFFFFFu}}) {
            Reject(file, "bfOffBits " + Str(at), With32(bmp, 10, at),
                   "bfOffBits " + Str(at) + " lies beyond the end of the file at " + Str(size) +
                       " bytes");
        }

        // A width or height of 0 is not an error: such a bitmap has no pixels, and the programs
        // must still run.
        Accept(file, "biWidth 0", With32(bmp, 18, 0));
        Accept(file, "biHeight 0", With32(bmp, 22, 0));
        Accept(file, "biWidth x biHeight 0 x 0", With32(With32(bmp, 18, 0), 22, 0));
        Accept(file, "negative biHeight (rows top first)", With32(bmp, 22, -int64_t(image.height)));
        // biClrUsed must not decide the size of the colour table. A reader that believed
        // 4294967295 would look for a table far longer than the file.
        Accept(file, "biClrUsed 16", With32(bmp, 46, 16));
        Accept(file, "biClrUsed 4294967295", With32(bmp, 46, 0xFFFFFFFFu));
    }

    void AddAnimationCases() {
        const std::string file = "rimbo.bin";
        const int64_t frame = 3162;
        // Covers the first byte, both sides of the first frame's end, the middle of the sixth
        // frame (17391 bytes), nine whole frames and one byte short of all ten. Whole frames earn
        // no partial success: each cut is measured against 31620 bytes.
        for (int64_t size :
             {int64_t{1}, frame - 1, frame, 5 * frame + frame / 2, 9 * frame, 10 * frame - 1}) {
            Reject(file, "cut at " + Str(size) + " bytes", Cut(Of(file), size_t(size)),
                   EndsAfter(size, 10 * frame));
        }
    }

    void AddPaletteCases() {
        const std::string file = "palette.bin";
        // A palette is all or nothing too: half of it, 384 bytes, is refused just like 767.
        for (int64_t size : {1, 3, 384, 767}) {
            Reject(file, "cut at " + Str(size) + " bytes", Cut(Of(file), size_t(size)),
                   EndsAfter(size, 768));
        }
    }

    void AddTileSetCases() {
        const std::string file = "tile.bin";
        const Bytes& tiles = Of(file);
        const int64_t size = int64_t(tiles.size());
        // The header is one byte for each shift and then a signed 16-bit count, so the tiles start
        // at byte 4.
        const int32_t count = static_cast<int16_t>(Le(tiles, 2, 2));
        const int32_t widthShift = tiles[0];
        const int32_t heightShift = tiles[1];
        // Shifts of 4 and 3 mean 16 x 8 pixels at one byte each: 1 << 7 = 128 bytes.
        const int64_t tileBytes = int64_t{1} << (widthShift + heightShift);

        for (int64_t cut : {int64_t{1}, int64_t{2}, int64_t{3}}) {
            Reject(file, "cut inside the header (" + Str(cut) + " bytes)", Cut(tiles, size_t(cut)),
                   EndsAfter(cut, 4));
        }
        // These cuts leave the header whole, so the reader knows the full size and names it. That
        // size equals the file's own, as the default file has no surplus bytes.
        for (int64_t cut : {int64_t{4}, int64_t{5}, 4 + tileBytes * (count / 2) + 7, size - 1}) {
            Reject(file, "cut at " + Str(cut) + " bytes", Cut(tiles, size_t(cut)),
                   EndsAfter(cut, size));
        }

        for (int32_t bad : {0, -1, -32768}) {
            Reject(file, "count " + Str(bad), With16(tiles, 2, bad),
                   "tile count " + Str(bad) + " is not positive");
        }
        Reject(file, "count one more", With16(tiles, 2, count + 1),
               EndsAfter(size, 4 + (count + 1) * tileBytes));
        // 32767 is the largest count the signed field can hold.
        Reject(file, "count 32767", With16(tiles, 2, 32767),
               EndsAfter(size, 4 + 32767 * tileBytes));

        const auto tooLarge = [](int64_t n, int64_t w, int64_t h) {
            return "count " + Str(n) + " x 2^(widthShift " + Str(w) + " + heightShift " + Str(h) +
                   ") bytes of tiles is not below 2^31, the limit of 32-bit offsets";
        };
        const auto shifted = [&](int32_t n, int32_t w, int32_t h) {
            Bytes out = With16(tiles, 2, n);
            out[0] = static_cast<uint8_t>(w);
            out[1] = static_cast<uint8_t>(h);
            return out;
        };
        Reject(file, "widthShift 31", shifted(count, 31, heightShift),
               tooLarge(count, 31, heightShift));
        Reject(file, "heightShift 31", shifted(count, widthShift, 31),
               tooLarge(count, widthShift, 31));
        // The shifts add up to 510, more than any integer type here has bits, so the sum has to be
        // judged before anything is shifted by it.
        Reject(file, "both shifts 255", shifted(count, 255, 255), tooLarge(count, 255, 255));
        Reject(file, "shifts adding up to 31", shifted(count, 31 - heightShift, heightShift),
               tooLarge(count, 31 - heightShift, heightShift));
        // 2 x 2^30 is exactly 2^31, and the limit itself is already refused.
        Reject(file, "count x tile size of exactly 2^31", shifted(2, 15, 15), tooLarge(2, 15, 15));
        // 32767 x 2^16 = 2,147,418,112 lies below 2^31 = 2,147,483,648. The limit lets it pass,
        // and the file's length is what fails.
        Reject(file, "count x tile size just below 2^31", shifted(32767, 8, 8),
               EndsAfter(size, 4 + (int64_t{32767} << 16)));
        Reject(file, "count x tile size overflowing 32 bits", shifted(32767, 8, 9),
               tooLarge(32767, 8, 9));
        Reject(file, "one tile of 2^30 bytes", shifted(1, 15, 15),
               EndsAfter(size, 4 + (int64_t{1} << 30)));

        // Files the reader takes whose tiles no longer suit the map: map.bin is named.
        const Bytes& map = Of("map.bin");
        const std::string mapSize =
            "map is " + Str(Le(map, 0, 2)) + Times + Str(Le(map, 2, 2)) + " tiles; a ";
        // With one-pixel tiles the file is merely longer than announced, so it loads. The map then
        // has to cover 640 + 2 by 480 + 2 tiles, and the default map must be smaller than that for
        // this verdict to hold.
        Add(file + ": both shifts 0, one-pixel tiles",
            {Spoil{file, Placement::Bytes, shifted(count, 0, 0)}},
            Verdict{"map.bin",
                    mapSize + "640" + Times + "480 screen needs at least 642" + Times + "482"});
        // Add gave both screen sizes the same verdict; this replaces the one for the small screen
        // and so must directly follow that call.
        cases.back().at480x272 = Verdict{
            "map.bin", mapSize + "480" + Times + "272 screen needs at least 482" + Times + "274"};
        // The surplus tiles are ignored, leaving a valid but shorter tile set. The map must name a
        // tile of 100 or above somewhere, or the second expected reason would say "(none)".
        for (int32_t fewer : {1, 100}) {
            Add(file + ": count " + Str(fewer) + ", fewer than the map uses",
                {Spoil{file, Placement::Bytes, With16(tiles, 2, fewer)}},
                Verdict{"map.bin", "map cell " + FirstCellAtLeast(map, fewer) + "; tile.bin has " +
                                       Str(fewer) + (fewer == 1 ? " tile" : " tiles")});
        }
    }

    void AddMapCases() {
        const std::string file = "map.bin";
        const Bytes& map = Of(file);
        const int64_t size = int64_t(map.size());
        const int32_t width = static_cast<int32_t>(Le(map, 0, 2));
        const int32_t height = static_cast<int32_t>(Le(map, 2, 2));
        const int32_t count = static_cast<int16_t>(Le(Of("tile.bin"), 2, 2));
        const int32_t tileWidth = 1 << Of("tile.bin")[0];
        const int32_t tileHeight = 1 << Of("tile.bin")[1];

        for (int64_t cut : {int64_t{1}, int64_t{2}, int64_t{3}}) {
            Reject(file, "cut inside the header (" + Str(cut) + " bytes)", Cut(map, size_t(cut)),
                   EndsAfter(cut, 4));
        }
        // The third cut falls one byte into a cell in the middle of the map, the fourth one byte
        // before the end.
        for (int64_t cut :
             {int64_t{4}, int64_t{5}, 4 + 2 * int64_t{width} * (height / 2) + 1, size - 1}) {
            Reject(file, "cut at " + Str(cut) + " bytes", Cut(map, size_t(cut)),
                   EndsAfter(cut, size));
        }

        for (int32_t bad : {0, -1, -32768}) {
            Reject(file, "width " + Str(bad), With16(map, 0, bad),
                   "map width " + Str(bad) + " is not positive");
            Reject(file, "height " + Str(bad), With16(map, 2, bad),
                   "map height " + Str(bad) + " is not positive");
        }
        // One more column needs a further cell in each row, so 2 x height bytes are missing.
        Reject(file, "width one more", With16(map, 0, width + 1),
               EndsAfter(size, 4 + 2 * int64_t{width + 1} * height));
        Reject(file, "height one more", With16(map, 2, height + 1),
               EndsAfter(size, 4 + 2 * int64_t{width} * (height + 1)));
        Reject(file, "width x height 32767 x 32767", With16(With16(map, 0, 32767), 2, 32767),
               EndsAfter(size, 4 + 2 * int64_t{32767} * 32767));

        // Valid tile numbers run from 0 to count - 1. The table tries the first number above, the
        // first below and both ends of the 16-bit range, at the corners and in the middle, so a
        // check that skips the last row or column is noticed.
        const struct {
            int32_t column;
            int32_t row;
            int32_t tile;
        } cells[] = {{0, 0, count},
                     {0, 0, -1},
                     {width - 1, height - 1, 32767},
                     {width / 2, height / 2, -32768},
                     {width - 1, 0, count + 1000}};
        for (const auto& cell : cells) {
            const size_t at = 4 + 2 * (size_t(cell.row) * size_t(width) + size_t(cell.column));
            Reject(file,
                   "cell (" + Str(cell.column) + ", " + Str(cell.row) + ") = " + Str(cell.tile),
                   With16(map, at, cell.tile),
                   "map cell (" + Str(cell.column) + ", " + Str(cell.row) + ") names tile " +
                       Str(cell.tile) + "; tile.bin has " + Str(count) + " tiles");
        }

        // The view keeps a tile of margin each way: a screen needs the tiles
        // it touches plus two, which 480 x 272 needs fewer of than 640 x 480.
        const auto needs = [&](int32_t screenWidth, int32_t screenHeight) {
            // Divides rounding up, then adds the margin. With 32-pixel tiles, 640 x 480 needs 671
            // / 32 + 2 = 22 by 511 / 32 + 2 = 17 tiles.
            return std::make_pair((screenWidth + tileWidth - 1) / tileWidth + 2,
                                  (screenHeight + tileHeight - 1) / tileHeight + 2);
        };
        const auto large = needs(640, 480);
        const auto small = needs(480, 272);
        const auto verdict = [&](int32_t w, int32_t h, int32_t screenWidth, int32_t screenHeight,
                                 std::pair<int32_t, int32_t> need) {
            if (w >= need.first && h >= need.second) return Verdict{};
            return Verdict{file, "map is " + Str(w) + Times + Str(h) + " tiles; a " +
                                     Str(screenWidth) + Times + Str(screenHeight) +
                                     " screen needs at least " + Str(need.first) + Times +
                                     Str(need.second)};
        };
        // For each screen, the exact fit and one column or one row less. SubMap takes them from
        // the default map, which must therefore be at least as large as the bigger screen needs.
        const std::pair<int32_t, int32_t> sizes[] = {
            {1, 1},
            {large.first - 1, large.second},
            {large.first, large.second - 1},
            {large.first, large.second},
            {small.first - 1, small.second},
            {small.first, small.second - 1},
            {small.first, small.second},
        };
        // A map too small for 640 x 480 may still do for 480 x 272, so the two verdicts are worked
        // out separately and the case's name tells which of them accept it.
        for (const auto& [w, h] : sizes) {
            const Verdict ddraw = verdict(w, h, 640, 480, large);
            const Verdict gdi = verdict(w, h, 480, 272, small);
            cases.push_back(BadDataCase{file + ": " + Str(w) + " x " + Str(h) + " tiles" +
                                            (ddraw.Accepted() ? " (accepted)"
                                             : gdi.Accepted() ? " (accepted in the window)"
                                                              : ""),
                                        {Spoil{file, Placement::Bytes, SubMap(map, w, h)}},
                                        ddraw,
                                        gdi});
        }

        // The one size that overflows the scroller's 32-bit pixel offsets needs
        // large tiles and a tall map: no single default file gets there.
        Bytes bigTile{10, 10, 1, 0};
        // The header says shifts 10 and 10 and one tile, hence 2^20 bytes of pixels. resize keeps
        // the four header bytes and fills the rest with 7.
        bigTile.resize(4 + (size_t{1} << 20), 7);
        Bytes tallMap{0, 0, 0, 0};
        // Three columns are just what either screen needs with 1024-pixel tiles: 1663 / 1024 + 2
        // and 1503 / 1024 + 2 are both 3. The map thus passes the size check, and the overflow is
        // what remains to be refused.
        tallMap = With16(With16(tallMap, 0, 3), 2, 32767);
        // The cells are 0, the number of the only tile, so the check of the cells passes as well.
        tallMap.resize(4 + 2 * 3 * size_t{32767}, 0);
        const auto offsets = [&](const std::string& screen) {
            return Verdict{file, "map is 3" + Times + "32767 tiles of 1024" + Times +
                                     "1024 pixels, too large for 32-bit pixel offsets on a " +
                                     screen + " screen"};
        };
        cases.push_back(BadDataCase{
            "map.bin and tile.bin: 3 x 32767 tiles of 1024 x 1024 pixels",
            {Spoil{"tile.bin", Placement::Bytes, bigTile}, Spoil{file, Placement::Bytes, tallMap}},
            offsets("640" + Times + "480"),
            offsets("480" + Times + "272")});
    }

    // Tiles that each file accepts but whose ring would pass the scroller's
    // limit of 256 MiB are refused with the tile set, before the map is read:
    // ring and tail are (columns x tileWidth) x (rows x tileHeight + 1) bytes,
    // worked out here by hand. Each map just fits its tiles on 640 x 480, so
    // that check, which reads it, finds nothing else wrong.
    void AddRingCases() {
        // This refusal is no file's, so the reason stays empty and the whole line is given;
        // tile.bin only marks the step. The sizes are in binary units: 1,010,827,264 / 2^20 is
        // exactly 964 MB, and 1,344,275,073 / 2^30 = 1.25 is written as 1.3 GB.
        const auto ring = [](const std::string& tiles, const char* need) {
            return Verdict{"tile.bin", "",
                           "cannot build the scroller: tiles of " + tiles +
                               " pixels need a ring of " + need + ", above the limit of 256 MB"};
        };
        // The shifts may add up to 20 here, which makes a file of about 1 MiB: small enough to
        // load, although the ring built from it is not.
        const auto oneTile = [](uint8_t widthShift, uint8_t heightShift) {
            Bytes tiles{widthShift, heightShift, 1, 0};
            tiles.resize(4 + (size_t{1} << (widthShift + heightShift)), 7);
            return tiles;
        };
        // Zero cells name tile 0, the only one there is, so the map is valid for oneTile's file.
        const auto zeroMap = [](int32_t width, int32_t height) {
            Bytes map = With16(With16(Bytes{0, 0, 0, 0}, 0, width), 2, height);
            map.resize(4 + 2 * size_t(width) * size_t(height), 0);
            return map;
        };
        // 641 x (2 x 2^20 + 1) = 1,344,275,073 bytes; 481 x (2 x 2^20 + 1) =
        // 1,008,730,593 on 480 x 272.
        cases.push_back(BadDataCase{
            "tile.bin: one tile of 1 x 2^20 pixels, a 642 x 3 map",
            {Spoil{"tile.bin", Placement::Bytes, oneTile(0, 20)},
             Spoil{"map.bin", Placement::Bytes, zeroMap(642, 3)}},
            ring("1" + Times + "1048576", "1.3 GB"),
            ring("1" + Times + "1048576", "962 MB")});
        // 2 x 2^20 x (481 + 1) = 1,010,827,264 bytes; 2 x 2^20 x (273 + 1) on
        // 480 x 272.
        cases.push_back(BadDataCase{
            "tile.bin: one tile of 2^20 x 1 pixels, a 3 x 482 map",
            {Spoil{"tile.bin", Placement::Bytes, oneTile(20, 0)},
             Spoil{"map.bin", Placement::Bytes, zeroMap(3, 482)}},
            ring("1048576" + Times + "1", "964 MB"),
            ring("1048576" + Times + "1", "548 MB")});
    }

    // Only a reference is kept, so the map must live at least until the constructor has finished;
    // the finished cases hold copies.
    const std::map<std::string, Bytes>& data;
};

}  // namespace bad_data
