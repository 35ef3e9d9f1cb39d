#include "assets/zlib_stream.h"

#include "assets/checksums.h"

#if DEMO_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr size_t StoredBlockBytes = 65535;  // LEN is 16 bits

// CMF 0x78: deflate with a 32 KiB window. FLG makes CMF * 256 + FLG a
// multiple of 31 and gives the level: 0x01 the fastest (stored), 0x9C the
// default.
constexpr uint8_t ZlibMethod = 0x78;
constexpr uint8_t StoredLevelFlags = 0x01;
constexpr uint8_t DefaultLevelFlags = 0x9C;

void PutBigEndian32(std::vector<uint8_t>* out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

#if DEMO_HAVE_ZLIB

// Raw deflate (no zlib header or trailer of its own: those are written here,
// the same for both packings).
struct ZlibWriter::Deflater {
    z_stream stream{};
    bool started = false;
    uint8_t buffer[16384];

    ~Deflater() {
        if (started) deflateEnd(&stream);
    }

    // Runs deflate over what the stream holds until it wants more input (or,
    // finishing, until the end); false when zlib fails.
    bool Run(int flush, std::vector<uint8_t>* out) {
        for (;;) {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR) return false;
            out->insert(out->end(), buffer, buffer + (sizeof buffer - stream.avail_out));
            if (flush == Z_FINISH ? result == Z_STREAM_END
                                  : stream.avail_in == 0 && stream.avail_out != 0) {
                return true;
            }
        }
    }
};

ZlibPacking BestZlibPacking() { return ZlibPacking::Deflated; }

#else

struct ZlibWriter::Deflater {};

ZlibPacking BestZlibPacking() { return ZlibPacking::Stored; }

#endif

ZlibWriter::ZlibWriter(std::vector<uint8_t>* out, ZlibPacking packing)
    : out_(out), adler_(Adler32Initial) {
#if DEMO_HAVE_ZLIB
    if (packing == ZlibPacking::Deflated) deflater_.reset(new Deflater);
#else
    (void)packing;
#endif
    out_->push_back(ZlibMethod);
    out_->push_back(deflater_ ? DefaultLevelFlags : StoredLevelFlags);
}

ZlibWriter::~ZlibWriter() = default;

void ZlibWriter::FlushStored(bool last) {
    // A stored block starts on a byte: BFINAL and BTYPE 00 in the low bits of
    // one byte, then LEN and its complement NLEN, little-endian.
    const uint16_t length = static_cast<uint16_t>(pending_.size());
    const uint16_t complement = static_cast<uint16_t>(~length);
    const uint8_t header[5] = {static_cast<uint8_t>(last ? 1 : 0),
                               static_cast<uint8_t>(length & 0xFF),
                               static_cast<uint8_t>(length >> 8),
                               static_cast<uint8_t>(complement & 0xFF),
                               static_cast<uint8_t>(complement >> 8)};
    out_->insert(out_->end(), header, header + sizeof header);
    out_->insert(out_->end(), pending_.begin(), pending_.end());
    pending_.clear();
}

bool ZlibWriter::Add(const uint8_t* bytes, size_t size, std::string* reason) {
    adler_ = Adler32(adler_, bytes, size);
#if DEMO_HAVE_ZLIB
    if (deflater_) {
        Deflater& d = *deflater_;
        if (!d.started) {
            // Window bits -15: raw deflate with a 32 KiB window.
            const int started = deflateInit2(&d.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15,
                                             8, Z_DEFAULT_STRATEGY);
            if (started != Z_OK) {
                *reason = started == Z_MEM_ERROR ? "zlib: out of memory"
                                                 : "zlib: cannot start (" + std::to_string(started) + ")";
                return false;
            }
            d.started = true;
        }
        // avail_in is 32 bits: a larger piece goes in slices of 1 GiB.
        while (size > 0) {
            const size_t piece = size < (size_t{1} << 30) ? size : size_t{1} << 30;
            d.stream.next_in = const_cast<uint8_t*>(bytes);
            d.stream.avail_in = static_cast<uInt>(piece);
            if (!d.Run(Z_NO_FLUSH, out_)) {
                *reason = "zlib: the stream is broken";
                return false;
            }
            bytes += piece;
            size -= piece;
        }
        return true;
    }
#else
    (void)reason;
#endif
    while (size > 0) {
        const size_t room = StoredBlockBytes - pending_.size();
        const size_t piece = size < room ? size : room;
        pending_.insert(pending_.end(), bytes, bytes + piece);
        bytes += piece;
        size -= piece;
        if (pending_.size() == StoredBlockBytes) FlushStored(false);
    }
    return true;
}

bool ZlibWriter::Finish(std::string* reason) {
#if DEMO_HAVE_ZLIB
    if (deflater_) {
        // An empty stream still needs zlib's state for its one final block.
        if (!deflater_->started && !Add(nullptr, 0, reason)) return false;
        deflater_->stream.next_in = nullptr;
        deflater_->stream.avail_in = 0;
        if (!deflater_->Run(Z_FINISH, out_)) {
            *reason = "zlib: the stream is broken";
            return false;
        }
        PutBigEndian32(out_, adler_);
        return true;
    }
#else
    (void)reason;
#endif
    FlushStored(true);
    PutBigEndian32(out_, adler_);
    return true;
}
