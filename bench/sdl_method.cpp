/*
 * Draws the scene with SDL blits between 8-bit surfaces. The constructor copies the map and each
 * object's picture into surfaces that share one palette, and Render blits the view and then the
 * objects from back to front into frameSurface, from which Row reads. An SDL failure during setup
 * ends the process.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/scene_methods.h"

namespace {

[[noreturn]] void StopWithSdlError(const char* what) {
    std::fprintf(stderr, "SDL: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

SDL_Surface* IndexedSurface(int32_t width, int32_t height, SDL_Palette* palette) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    if (surface == nullptr) StopWithSdlError("cannot create a surface");
    // A new INDEX8 surface has a palette of its own. Putting the shared one on both sides of a
    // blit lets indices pass unchanged, without colour matching.
    if (SDL_SetSurfacePalette(surface, palette) != 0) StopWithSdlError("cannot set the palette");
    return surface;
}

void CopyInto(SDL_Surface* surface, const uint8_t* pixels, int32_t width, int32_t height,
              int32_t sourceStride) {
    // Goes row by row because SDL may pad rows: 51 pixels can occupy a pitch of 52 bytes.
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
            pixels + static_cast<size_t>(y) * sourceStride, static_cast<size_t>(width));
    }
}

}  // namespace

SdlMethod::SdlMethod(const BenchAssets& assets, int32_t width, int32_t height)
    : width(width), height(height), palette(SDL_AllocPalette(256)) {
    if (palette == nullptr) StopWithSdlError("cannot allocate a palette");
    SDL_Color colours[256];
    for (int32_t i = 0; i < 256; ++i) {
        colours[i] = {assets.palette[3 * i], assets.palette[3 * i + 1], assets.palette[3 * i + 2],
                      255};
    }
    SDL_SetPaletteColors(palette, colours, 0, 256);

    frameSurface = IndexedSurface(width, height, palette);
    mapSurface = IndexedSurface(assets.mapPixelWidth, assets.mapPixelHeight, palette);
    CopyInto(mapSurface, assets.mapPicture.data(), assets.mapPixelWidth, assets.mapPixelHeight,
             assets.mapPixelWidth);
    for (int32_t object = 0; object < SceneObjects; ++object) {
        const PlainPicture picture = PictureOf(assets, object);
        SDL_Surface* surface = IndexedSurface(picture.width, picture.height, palette);
        CopyInto(surface, picture.pixels, picture.width, picture.height, picture.width);
        // A negative key marks a picture without transparent pixels. The pixels are copied in
        // before RLE is requested, as an RLE surface must be locked for direct access.
        if (picture.key >= 0) {
            SDL_SetColorKey(surface, SDL_TRUE, static_cast<Uint32>(picture.key));
            SDL_SetSurfaceRLE(surface, 1);
        }
        objects[object] = surface;
    }
}

SdlMethod::~SdlMethod() {
    for (SDL_Surface* surface : objects) SDL_FreeSurface(surface);
    SDL_FreeSurface(mapSurface);
    SDL_FreeSurface(frameSurface);
    SDL_FreePalette(palette);
}

void SdlMethod::Render(const SceneFrame& frame) {
    const std::vector<SceneDraw>& draws = *frame.draws;
    // Sorted again only when the number of draws changes, so lists of equal length must have the
    // same priorities slot by slot.
    if (order.size() != draws.size()) order = PaintersOrder(draws);
    SDL_Rect view{frame.viewX, frame.viewY, width, height};
    SDL_Rect origin{0, 0, width, height};
    // No clear is needed: a view inside the map overwrites the whole frame.
    SDL_BlitSurface(mapSurface, &view, frameSurface, &origin);
    for (int32_t index : order) {
        const SceneDraw& draw = draws[index];
        // SDL ignores the width and height here and writes the clipped rectangle back, hence a
        // fresh one for each draw.
        SDL_Rect at{draw.x, draw.y, 0, 0};
        SDL_BlitSurface(objects[draw.object], nullptr, frameSurface, &at);
    }
}

const uint8_t* SdlMethod::Row(int32_t y) const {
    return static_cast<const uint8_t*>(frameSurface->pixels) +
           static_cast<size_t>(y) * frameSurface->pitch;
}
