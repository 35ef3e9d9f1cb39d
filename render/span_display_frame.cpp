// The span display's frame as its back ends show it: resolved, with the
// overlay drawn over it, and the palette that goes with it.

#include <cstring>

#include "render/frame_overlay.h"
#include "render/span_display.h"

const uint8_t* SpanDisplay::KeepScenePalette(const uint8_t* rgb) {
    std::memcpy(scenePalette, rgb, sizeof scenePalette);
    if (!overlayPaletteShown) std::memcpy(shownPalette, rgb, sizeof shownPalette);
    return shownPalette;
}

// The palettes are compared, not their places: two views may share one
// buffer and differ in its colours.
bool SpanDisplay::ResolveFrame(uint8_t* frame, int32_t stride) {
    ResolveRows(frame, stride);
    const uint8_t* own = overlay ? overlay->DrawOver(*this, frame, stride, scenePalette) : nullptr;
    overlayPaletteShown = own != nullptr;
    const uint8_t* wanted = own ? own : scenePalette;
    if (std::memcmp(wanted, shownPalette, sizeof shownPalette) == 0) return false;
    std::memcpy(shownPalette, wanted, sizeof shownPalette);
    return true;
}
