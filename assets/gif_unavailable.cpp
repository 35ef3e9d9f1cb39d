// The GIF writer of a build without giflib (Windows: Debian's mingw-w64 has
// none): every animation is refused at its start, before anything is
// written, so the target stays as it was.

#include "assets/gif_writer.h"

struct GifWriter::State {};

GifWriter::GifWriter() = default;
GifWriter::~GifWriter() = default;

bool GifWriter::Start(AtomicFile& file, int32_t width, int32_t height, std::string* reason) {
    (void)file, (void)width, (void)height;
    *reason = "GIF animations need giflib, which this build lacks: write .png or .bmp frames";
    return false;
}

bool GifWriter::AddFrame(const uint8_t* pixels, const uint8_t* palette, std::string* reason) {
    (void)pixels, (void)palette;
    *reason = "no animation was started";
    return false;
}

bool GifWriter::Finish(std::string* reason) {
    *reason = "no animation was started";
    return false;
}
