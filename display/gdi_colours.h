#pragma once
// The colours of an 8-bit bitmap shown through GDI, as both displays keep
// them: the bitmap's colour table and a logical palette of the same colours.

#include <cstdint>

#include "platform/win32.h"

// Fills colourTable's 256 entries from rgb (red, green, blue) and returns a
// new logical palette of the same colours, which the caller deletes.
inline HPALETTE MakeGdiColours(const uint8_t* rgb, RGBQUAD* colourTable) {
    LOGPALETTE256 record{};
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const uint8_t red = rgb[3 * i];
        const uint8_t green = rgb[3 * i + 1];
        const uint8_t blue = rgb[3 * i + 2];
        colourTable[i] = RGBQUAD{blue, green, red, 0};
        record.palPalEntry[i] = PALETTEENTRY{red, green, blue, 0};
    }
    return CreatePalette(&record);
}
