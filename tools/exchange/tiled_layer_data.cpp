#include "tools/exchange/tiled_layer_data.h"

#include <zlib.h>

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
    uint32_t bits = 0;
    int held = 0;
    bool ended = false;
    size_t position = 0;
    for (const char c : text) {
        ++position;
        if (IsSpace(c)) continue;
        const int value = Base64Value(c);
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

bool Inflate(const std::vector<uint8_t>& packed, bool gzip, size_t expectedBytes,
             std::vector<uint8_t>* bytes, std::string* reason) {
    const char* name = gzip ? "gzip" : "zlib";
    z_stream stream{};
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        return Fail(reason, std::string("cannot start inflating the ") + name + " data");
    }
    // One byte more than needed shows a stream that holds too much.
    bytes->resize(expectedBytes + 1);
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = bytes->data();
    stream.avail_out = static_cast<uInt>(bytes->size());
    const int status = inflate(&stream, Z_FINISH);
    const size_t produced = bytes->size() - stream.avail_out;
    std::string message = stream.msg != nullptr ? stream.msg : "";
    inflateEnd(&stream);
    bytes->resize(produced);
    if (status == Z_STREAM_END) return true;
    if (status == Z_BUF_ERROR && stream.avail_out == 0) return true;  // too much: counted after
    if (message.empty()) {
        message = status == Z_BUF_ERROR ? "the stream ends early" : "error " + std::to_string(status);
    }
    return Fail(reason, std::string(name) + " data is damaged: " + message);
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
        bool digits = !value.empty() && value.size() <= 10;
        for (const char c : value) {
            if (c < '0' || c > '9') digits = false;
            gid = gid * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!digits || gid > UINT32_MAX) {
            return Fail(reason, "CSV value " + std::to_string(cells->size() + 1) + " is \"" +
                                    value.substr(0, 20) + "\", not a tile id");
        }
        if (cells->size() == expected) {
            return Fail(reason, "the layer holds more cells than the map's " + std::to_string(expected));
        }
        cells->push_back(static_cast<uint32_t>(gid));
        while (i < end && IsSpace(text[i])) ++i;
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
    std::vector<uint8_t> bytes;
    if (compression.empty()) {
        bytes.swap(packed);
    } else if (!Inflate(packed, compression == "gzip", expected * GidBytes, &bytes, reason)) {
        return false;
    }
    if (bytes.size() != expected * GidBytes) {
        if (bytes.size() > expected * GidBytes) {
            return Fail(reason, "the layer holds more cells than the map's " +
                                    std::to_string(expected));
        }
        return Fail(reason, bytes.size() % GidBytes != 0
                                ? "the layer's " + std::to_string(bytes.size()) +
                                      " bytes are not a whole number of 4-byte cells"
                                : CellCountReason(bytes.size() / GidBytes, expected));
    }
    cells->resize(expected);
    for (size_t c = 0; c < expected; ++c) {
        const uint8_t* b = bytes.data() + GidBytes * c;
        (*cells)[c] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                      uint32_t{b[3]} << 24;
    }
    return true;
}
