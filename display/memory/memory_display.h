#pragma once
// The headless back end: Present resolves the frame into memory the display
// owns, where tests, benchmarks and the data tool read it. Nothing is shown.

#include <cstdint>

#include "render/span_display.h"

class MemoryDisplay : public SpanDisplay {
public:
    // The frame is width * height bytes (after SpanDisplay's clamping), zeroed.
    // Stops the program with "out of memory" when it cannot be allocated.
    MemoryDisplay(int32_t width, int32_t height);
    ~MemoryDisplay() override;

    // Resolves the current span lists into frame, with the overlay over them
    // (SpanDisplay::ResolveFrame), and counts the call.
    void Present() override;

    // Copies the 768 bytes of rgb into palette, unless the overlay's palette
    // is in force.
    void SetPalette(const uint8_t* rgb) override;

    // frame and palette, once Present has run.
    bool CopyShownFrame(FrameCopy* copy, std::string* why) const override;

    uint8_t* frame;           // height rows of width bytes, stride width
    uint8_t palette[768];     // the frame's: the last one set, or the overlay's; zeros until then
    int32_t presentCount;     // Present calls since construction
};
