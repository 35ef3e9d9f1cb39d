/*
 * Turns a layer's text, CSV or base64, into exactly as many 32-bit gids as the caller expects, or
 * refuses it with a reason. CSV values are parsed and counted one at a time. Base64 text becomes
 * packed bytes, which are inflated or copied into the cell vector, measured against the expected
 * size and only then read as little-endian numbers. Both decoders clear the cells first; after a
 * failure the base64 one leaves them empty, while the CSV one leaves the values parsed so far.
 */
#include "tools/exchange/tiled_layer_data.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t GidBytes = 4;

bool Fail(std::string* reason, std::string text) {
    *reason = std::move(text);
    return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// 0-63 for a base64 digit, -1 for padding, -2 for anything else.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return -1;
    return -2;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>* bytes, std::string* reason) {
    // Only the low `held` bits are still to be written; older ones shift out at the top
    // harmlessly. "AQID" brings 0, 16, 8, 3: after the second digit 12 bits are held, byte 1 goes
    // out and 4 stay, then come bytes 2 and 3. Bits left at the end are dropped, as the 4 of
    // "AQ==" after its one byte.
    uint32_t bits = 0;
    int held = 0;
    bool ended = false;
    size_t position = 0;
    for (const char c : text) {
        ++position;
        if (IsSpace(c)) continue;
        const int value = Base64Value(c);
        // After the first "=" just more padding and white space may follow.
        if (value == -2 || (ended && value != -1)) {
            return Fail(reason, "base64 data has \"" + std::string(1, c) + "\" at character " +
                                    std::to_string(position));
        }
        if (value == -1) {
            ended = true;
            continue;
        }
        bits = bits << 6 | static_cast<uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes->push_back(static_cast<uint8_t>(bits >> held));
        }
    }
    return true;
}

// The first step of the output, in cells, doubled while the stream goes on:
// memory follows what the stream really holds, never what the map claims.
constexpr size_t FirstInflateCells = size_t{16} << 10;

// Inflates into the bytes of *words at most `limit` bytes, and one more where
// the stream holds more, so that the caller sees a stream that holds too
// much; *produced counts the bytes. The cells are inflated in place, so the
// layer is held once.
bool Inflate(const std::vector<uint8_t>& packed, bool gzip, size_t limit,
             std::vector<uint32_t>* words, size_t* produced, std::string* reason) {
    const char* name = gzip ? "gzip" : "zlib";
    z_stream stream{};
    // 15 is zlib's largest window, which takes streams made with any smaller one; adding 16 makes
    // it expect a gzip header and trailer instead of zlib's.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        return Fail(reason, std::string("cannot start inflating the ") + name + " data");
    }
    const size_t most = limit + 1;
    // Rounded up to whole words, so that the extra byte has room: 100 cells give a limit of 400
    // bytes, most = 401 and 101 words.
    const size_t mostWords = (most + GidBytes - 1) / GidBytes;
    // zlib moves next_in forward by itself, so it is set once and each round refills just
    // avail_in. The cast is for zlib's non-const field; inflate does not write to its input.
    stream.next_in = const_cast<Bytef*>(packed.data());
    size_t unread = packed.size();
    *produced = 0;
    int status = Z_OK;
    words->clear();
    while (status == Z_OK && *produced < most) {
        // Grows only when every byte is filled: 16384 cells, then 32768 and so on, up to
        // mostWords. A resize may move the buffer, which is why next_out is worked out anew in
        // each round.
        if (*produced == words->size() * GidBytes) {
            words->resize(std::min(mostWords, std::max(FirstInflateCells, 2 * words->size())));
        }
        // zlib counts in 32-bit uInt, so larger buffers are handled over several rounds. The room
        // also ends at `most`, even inside the last word.
        const size_t room = std::min<size_t>(std::min(most, words->size() * GidBytes) - *produced,
                                             UINT32_MAX);
        const size_t given = std::min<size_t>(unread, UINT32_MAX);
        stream.next_out = reinterpret_cast<Bytef*>(words->data()) + *produced;
        stream.avail_out = static_cast<uInt>(room);
        stream.avail_in = static_cast<uInt>(given);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t made = room - stream.avail_out;
        const size_t taken = given - stream.avail_in;
        *produced += made;
        unread -= taken;
        // zlib can go on after Z_BUF_ERROR, so it ends the loop only when the round neither read
        // nor wrote a byte.
        if (status == Z_BUF_ERROR) {
            if (made == 0 && taken == 0) break;  // wants input there is not: ends early
            status = Z_OK;
        }
    }
    // The message is copied while the stream is still open.
    std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    if (status == Z_STREAM_END || *produced == most) return true;  // too much: counted after
    if (message.empty()) {
        message = status == Z_BUF_ERROR ? "the stream ends early" : "error " + std::to_string(status);
    }
    return Fail(reason, std::string(name) + " data is damaged: " + message);
}

// Little-endian gids in place: each word's bytes as the file orders them.
void GidsFromBytes(std::vector<uint32_t>* words) {
    // Building the number by shifts gives the same gid on any host byte order: bytes 01 00 00 80
    // become 0x80000001, the high bits kept.
    for (uint32_t& word : *words) {
        uint8_t b[GidBytes];
        std::memcpy(b, &word, GidBytes);
        word = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
}

}  // namespace

std::string CellCountReason(size_t found, size_t expected) {
    return "the layer holds " + std::to_string(found) + " cells; the map has " +
           std::to_string(expected);
}

bool DecodeCsvCells(const std::string& text, size_t expected, std::vector<uint32_t>* cells,
                    std::string* reason) {
    cells->clear();
    size_t i = 0;
    const size_t end = text.size();
    while (true) {
        while (i < end && IsSpace(text[i])) ++i;
        if (i == end) break;
        const size_t start = i;
        while (i < end && text[i] != ',' && !IsSpace(text[i])) ++i;
        const std::string value = text.substr(start, i - start);
        uint64_t gid = 0;
        // UINT32_MAX has 10 digits, so longer values are refused unread and gid cannot overflow 64
        // bits. A wrong character spoils gid, but digits is then false and gid goes unused.
        bool digits = !value.empty() && value.size() <= 10;
        for (const char c : value) {
            if (c < '0' || c > '9') digits = false;
            gid = gid * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!digits || gid > UINT32_MAX) {
            return Fail(reason, "CSV value " + std::to_string(cells->size() + 1) + " is \"" +
                                    value.substr(0, 20) + "\", not a tile id");
        }
        // Checked before the push, so the vector never grows past the expected count, however long
        // the text is.
        if (cells->size() == expected) {
            return Fail(reason, "the layer holds more cells than the map's " + std::to_string(expected));
        }
        cells->push_back(static_cast<uint32_t>(gid));
        while (i < end && IsSpace(text[i])) ++i;
        // One comma at most is skipped, so "1,2," holds two cells, while "1,,2" is refused at
        // value 2, which is empty.
        if (i < end && text[i] == ',') ++i;
    }
    if (cells->size() != expected) return Fail(reason, CellCountReason(cells->size(), expected));
    return true;
}

bool DecodeBase64Cells(const std::string& text, const std::string& compression, size_t expected,
                       std::vector<uint32_t>* cells, std::string* reason) {
    cells->clear();
    if (!compression.empty() && compression != "zlib" && compression != "gzip") {
        return Fail(reason, "compression \"" + compression +
                                "\" is not read here; save the layer with zlib, gzip or none");
    }
    std::vector<uint8_t> packed;
    if (!DecodeBase64(text, &packed, reason)) return false;
    const size_t wanted = expected * GidBytes;
    // Uncompressed data is measured as decoded; Inflate replaces this with the inflated size.
    size_t produced = packed.size();
    if (!compression.empty()) {
        if (!Inflate(packed, compression == "gzip", wanted, cells, &produced, reason)) {
            cells->clear();
            return false;
        }
    }
    // Inflate stops one byte past wanted, so the true size of a larger layer is unknown and the
    // reason gives no count. With 3 cells expected, 10 bytes are no whole number of cells, and 8
    // bytes are reported as 2 cells.
    if (produced != wanted) {
        cells->clear();
        if (produced > wanted) {
            return Fail(reason, "the layer holds more cells than the map's " +
                                    std::to_string(expected));
        }
        return Fail(reason, produced % GidBytes != 0
                                ? "the layer's " + std::to_string(produced) +
                                      " bytes are not a whole number of 4-byte cells"
                                : CellCountReason(produced / GidBytes, expected));
    }
    // After inflating, this cuts off the spare word that held the extra byte; without compression
    // it makes the room for the copy.
    cells->resize(expected);
    if (compression.empty()) std::memcpy(cells->data(), packed.data(), wanted);
    GidsFromBytes(cells);
    return true;
}
