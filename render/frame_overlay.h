#pragma once
// What a span display shows in place of its composed frame (the programs'
// views): whoever runs the display installs one in SpanDisplay::overlay and
// keeps it alive while it is there. The display knows nothing of what it
// draws.

#include <cstdint>

class SpanDisplay;

class FrameOverlay {
public:
    virtual ~FrameOverlay() = default;

    // Called by Present after ResolveRows into frame (display.width x
    // display.height, rows stride bytes apart), before it is shown, while the
    // span lists still hold the frame. Draws over it, or leaves it, and gives
    // the palette it is shown in: null for scenePalette (the one SetPalette
    // last gave), else 768 bytes of its own that stay valid until the next
    // call. Allocates nothing.
    virtual const uint8_t* DrawOver(const SpanDisplay& display, uint8_t* frame, int32_t stride,
                                    const uint8_t* scenePalette) = 0;
};
