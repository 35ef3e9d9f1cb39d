/*
 * Builds the 256-colour palette as red, green and blue bytes, three per index. MakePalette starts
 * from a zeroed array, has Ramp interpolate fifteen runs of 16 shades over indices 0 to 239, then
 * has Set write the single colours above them. The base indices come from the shared header, so
 * moving one there moves its colours here too.
 */
#include "tools/art/default_data_parts.h"

#include <initializer_list>

namespace default_data {

namespace {

struct Stop {
    // Stops must ascend and include shades 0 and 15, or some shade has no stop on one side to
    // blend with.
    int at;  // shade 0..15
    int red, green, blue;
};

// Fills 16 shades from base by straight lines between the stops.
void Ramp(std::array<uint8_t, PaletteSize>& palette, int base, std::initializer_list<Stop> stops) {
    const Stop* first = stops.begin();
    for (int shade = 0; shade < 16; ++shade) {
        const Stop* low = first;
        const Stop* high = first;
        // Finds the nearest stop at or below the shade and the first at or above it. A shade that
        // sits on a stop gets that stop for both, so span is 0 and mix returns its colour
        // unchanged instead of dividing by zero.
        for (const Stop* s = stops.begin(); s != stops.end(); ++s) {
            if (s->at <= shade) low = s;
            if (s->at >= shade) {
                high = s;
                break;
            }
        }
        int span = high->at - low->at;
        int t = span == 0 ? 0 : shade - low->at;
        // Weights each end by its closeness and adds half the span to round to nearest. Grey shade
        // 4 lies between stops 1 and 8, so span is 7, t is 3 and red is (18 * 4 + 120 * 3 + 3) / 7
        // = 62. The weighted sum stays non-negative even where a channel falls, so the rounding
        // holds both ways.
        auto mix = [&](int a, int b) { return span == 0 ? a : (a * (span - t) + b * t + span / 2) / span; };
        int entry = (base + shade) * 3;
        palette[entry] = static_cast<uint8_t>(mix(low->red, high->red));
        palette[entry + 1] = static_cast<uint8_t>(mix(low->green, high->green));
        palette[entry + 2] = static_cast<uint8_t>(mix(low->blue, high->blue));
    }
}

void Set(std::array<uint8_t, PaletteSize>& palette, int index, int red, int green, int blue) {
    palette[index * 3] = static_cast<uint8_t>(red);
    palette[index * 3 + 1] = static_cast<uint8_t>(green);
    palette[index * 3 + 2] = static_cast<uint8_t>(blue);
}

}  // namespace

std::array<uint8_t, PaletteSize> MakePalette() {
    std::array<uint8_t, PaletteSize> palette{};
    // The extra stop at shade 1 keeps index 0 pure black, while the visible greys start at 18, 18,
    // 22.
    Ramp(palette, Grey, {{0, 0, 0, 0}, {1, 18, 18, 22}, {8, 120, 122, 130}, {15, 236, 238, 242}});
    Ramp(palette, Water, {{0, 6, 14, 38}, {4, 16, 48, 108}, {8, 34, 104, 170}, {11, 72, 160, 210},
                          {13, 140, 206, 234}, {15, 232, 248, 255}});
    Ramp(palette, Sand, {{0, 66, 48, 26}, {5, 150, 118, 64}, {10, 226, 198, 132}, {15, 252, 244, 206}});
    Ramp(palette, Grass, {{0, 14, 34, 16}, {5, 40, 96, 36}, {9, 86, 152, 52}, {12, 138, 190, 76},
                          {15, 206, 232, 132}});
    Ramp(palette, Earth, {{0, 24, 14, 8}, {5, 84, 50, 26}, {10, 158, 110, 64}, {15, 232, 200, 150}});
    Ramp(palette, Leaf, {{0, 6, 22, 18}, {5, 24, 70, 40}, {10, 60, 132, 58}, {15, 176, 222, 104}});
    Ramp(palette, Roof, {{0, 40, 10, 10}, {5, 124, 36, 26}, {10, 202, 90, 56}, {15, 250, 192, 150}});
    Ramp(palette, Stone, {{0, 26, 26, 32}, {5, 80, 78, 84}, {10, 150, 146, 140}, {15, 232, 226, 210}});
    Ramp(palette, Gold, {{0, 54, 30, 4}, {5, 150, 92, 14}, {10, 228, 176, 40}, {15, 255, 248, 180}});
    Ramp(palette, Crimson, {{0, 36, 0, 8}, {5, 134, 14, 30}, {10, 218, 48, 48}, {15, 255, 176, 156}});
    Ramp(palette, Royal, {{0, 6, 8, 44}, {5, 28, 46, 136}, {10, 70, 110, 214}, {15, 186, 214, 255}});
    Ramp(palette, Violet, {{0, 26, 8, 38}, {5, 96, 36, 128}, {10, 168, 98, 200}, {15, 234, 204, 252}});
    Ramp(palette, Ember, {{0, 56, 22, 8}, {5, 176, 84, 36}, {10, 240, 156, 88}, {15, 255, 228, 196}});
    Ramp(palette, Teal, {{0, 4, 32, 38}, {5, 18, 106, 108}, {10, 78, 186, 168}, {15, 202, 250, 236}});
    Ramp(palette, Cream, {{0, 64, 54, 46}, {5, 150, 132, 104}, {10, 218, 204, 168}, {15, 255, 250, 236}});
    Set(palette, AccentRed, 255, 40, 32);
    Set(palette, AccentOrange, 255, 140, 0);
    Set(palette, AccentYellow, 255, 230, 40);
    Set(palette, AccentLime, 170, 255, 60);
    Set(palette, AccentGreen, 20, 200, 80);
    Set(palette, AccentSky, 90, 200, 255);
    Set(palette, AccentBlue, 30, 80, 255);
    Set(palette, AccentPink, 255, 120, 200);
    Set(palette, AccentPurple, 160, 60, 255);
    Set(palette, LampLight, 255, 214, 110);
    Set(palette, Glint, 255, 255, 224);
    Set(palette, Outline, 20, 14, 20);
    Set(palette, DeepShadow, 8, 8, 12);
    // No other entry has the colour of either sprite key, so the keys stay distinct by colour as
    // well as by index.
    Set(palette, SweepingSpriteKey, 255, 0, 255);
    Set(palette, CornerSpriteKey, 0, 255, 255);
    Set(palette, White, 255, 255, 255);
    return palette;
}

}  // namespace default_data
