#pragma once
// Animated GIFs of 8-bit frames, through giflib, written into an AtomicFile
// (where the build has giflib: the tool).
//
// The file: GIF89a, the first frame's palette as the global colour table,
// looping forever (the NETSCAPE2.0 extension). Each later frame is only the
// rectangle of pixels that changed, the unchanged ones in it transparent (an
// index the changed ones do not use), drawn over the frame before it; a frame
// with a palette of its own is written whole with a local colour table.
//
// Timing: 2 hundredths of a second a frame. A GIF's delays are in hundredths,
// so 1/60 s cannot be kept per frame, and browsers show delays under 2 as 10:
// the animation plays at 50 frames a second, the closest to the display's 60
// that every viewer keeps.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/atomic_file.h"

constexpr int32_t GifFrameDelay = 2;  // hundredths of a second

class GifWriter {
public:
    GifWriter();
    ~GifWriter();  // abandons an unfinished file: the target stays as it was
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // file is open and nothing has been written to it; every frame is width x
    // height (1 to 65535 each).
    bool Start(AtomicFile& file, int32_t width, int32_t height, std::string* reason);

    // pixels: height rows of width indices, top row first; palette: 256
    // entries of red, green, blue.
    bool AddFrame(const uint8_t* pixels, const uint8_t* palette, std::string* reason);

    // Ends the file and commits it, so the animation is in place.
    bool Finish(std::string* reason);

    struct State;  // what giflib's write callback reaches

private:
    std::unique_ptr<State> state_;
};
