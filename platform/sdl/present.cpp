// Putting pictures on the screen: the client picture at the top-left at its
// window's whole scale, or an 8-bit frame scaled into a rectangle of the
// window; both paced to the refresh. Each window takes one of two paths
// (present_path.h): SDL's renderer with streaming textures, or the window's
// own surface, which the layer fills itself in one pass.

#include <errno.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/lifetime.h"
#include "platform/sdl/sdl_layer.h"

namespace layer {
namespace {

// SDL_Delay sleeps whole milliseconds and may wake early by less than one;
// the next deadline still counts from this one, so the rate stays exact.
void WaitForDeadline(PresentPacer& pacer) {
    uint64_t now = SDL_GetPerformanceCounter();
    // A deadline of 0 means that no schedule has started yet, so the first paced present goes out
    // at once.
    if (pacer.deadline != 0 && now < pacer.deadline) {
        // Multiplying before dividing keeps the fraction of a second. With a counter of 1,000,000
        // ticks a second and 16,667 left, this gives 16 ms, and the last 667 ticks are not slept.
        const uint64_t milliseconds = (pacer.deadline - now) * 1000 / SDL_GetPerformanceFrequency();
        if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
        // The sleep may overrun, so the clock is read again before the schedule is judged.
        now = SDL_GetPerformanceCounter();
    }
    // After a pause (no presents for a while) the schedule starts again.
    const bool behind = pacer.deadline == 0 || now > pacer.deadline + pacer.period;
    // Counting from the old deadline keeps a late wake-up from adding up. With period 100 and
    // deadline 1000, a present at 1050 makes the next one 1100, but at 1101 the schedule is
    // dropped and the next is 1201.
    pacer.deadline = (behind ? now : pacer.deadline) + pacer.period;
}

// Waits for the present's time and counts it.
void Pace(NativeWindow* native, Pacing pacing) {
    // An immediate present neither waits nor moves the deadline, so an exposure between two frames
    // leaves the rhythm alone.
    if (pacing == Pacing::Paced && native->pacer.enabled) {
        WaitForDeadline(native->pacer);
        ++state.counts.pacedPresents;
    }
    // Taken after the wait, so the rate StopPresenting reports includes the pacing.
    native->lastPresent = SDL_GetPerformanceCounter();
    if (native->presents++ == 0) native->firstPresent = native->lastPresent;
}

// The surface path needs no renderer, while the texture path is refused once StopPresenting has
// cleared it. The null test on native must stay ahead of the reads through it.
bool CanShow(const PlatformWindow* window) {
    return !window->destroyed && window->native != nullptr &&
           (window->native->path == PresentPath::Surface || window->native->renderer);
}

// Packs three palette bytes, red first, into an opaque ARGB8888 value: 255, 128, 0 becomes
// 0xFFFF8000.
uint32_t Argb(const uint8_t* rgb) {
    return 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | uint32_t{rgb[2]};
}

// --- The texture path -------------------------------------------------------

void TextureIndexed(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                    const FrameRectangle& shown, Pacing pacing) {
    NativeWindow* native = window->native;
    // The loop below fills framePixels, which is sized in StartFrames and not here, so a frame of
    // another size is dropped before anything is written or paced.
    if (native->frameTexture == nullptr || frame.width != window->frameWidth ||
        frame.height != window->frameHeight) {
        return;
    }
    uint32_t colours[256];
    // The palette is 256 entries of three bytes, so rgb must hold 768 bytes. Resolving it once
    // leaves a single lookup for each pixel.
    for (int i = 0; i < 256; ++i) colours[i] = Argb(rgb + 3 * i);
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* source = frame.indices + ptrdiff_t(y) * frame.pitch;
        // Source rows are pitch bytes apart, but target rows are packed at exactly the frame's
        // width, which is the row length given to SDL_UpdateTexture.
        uint32_t* target = native->framePixels.data() + size_t(y) * size_t(frame.width);
        for (int32_t x = 0; x < frame.width; ++x) target[x] = colours[source[x]];
    }
    SDL_UpdateTexture(native->frameTexture, nullptr, native->framePixels.data(), frame.width * 4);
    const SDL_Rect target{shown.x, shown.y, shown.w, shown.h};
    SDL_SetRenderDrawColor(native->renderer, 0, 0, 0, 255);
    // The whole output is cleared each time, which is what paints the black bars around the
    // picture.
    SDL_RenderClear(native->renderer);
    SDL_RenderCopy(native->renderer, native->frameTexture, nullptr, &target);
    // The wait comes after the drawing calls, so the time they take is absorbed by the period
    // instead of being added to it.
    Pace(native, pacing);
    SDL_RenderPresent(native->renderer);
}

// Shows whatever ClientChanged last uploaded: clientPixels is not read here, so a change that was
// not uploaded stays invisible on this path.
void TextureClient(PlatformWindow* window, Pacing pacing) {
    NativeWindow* native = window->native;
    SDL_SetRenderDrawColor(native->renderer, 0, 0, 0, 255);
    SDL_RenderClear(native->renderer);
    const SDL_Rect client{0, 0, window->clientWidth * window->scale,
                          window->clientHeight * window->scale};
    SDL_RenderCopy(native->renderer, native->clientTexture, nullptr, &client);
    Pace(native, pacing);
    SDL_RenderPresent(native->renderer);
}

// --- The surface path -------------------------------------------------------

PixelTarget TargetOf(SDL_Surface* surface) {
    // SDL gives the pitch in bytes and PixelTarget counts pixels: 2560 bytes become 640. This
    // relies on ChoosePath taking the surface path only for windows with four bytes per pixel.
    return PixelTarget{static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                       surface->h};
}

// True when the surface is not the one last drawn on: SDL makes it again
// when the window changes size, and what it holds then is not ours.
bool FreshSurface(SurfaceState& state, SDL_Surface* surface) {
    // The size is compared as well as the address, since a new surface may be allocated where the
    // old one was. The call also records the surface, so it answers true once for each and belongs
    // once in a draw.
    if (state.surface == surface && state.width == surface->w && state.height == surface->h) {
        return false;
    }
    state.surface = surface;
    state.width = surface->w;
    state.height = surface->h;
    return true;
}

// Keeps the scaler from writing outside the surface. Touching the edges is allowed: 640x480 at 0,0
// fits a 640x480 surface, but at 1,0 it does not.
bool Inside(const FrameRectangle& shown, const SDL_Surface* surface) {
    return shown.x >= 0 && shown.y >= 0 && shown.w >= 0 && shown.h >= 0 &&
           shown.x + shown.w <= surface->w && shown.y + shown.h <= surface->h;
}

// Only the picture's rectangle goes to the window system, unless the bars
// were drawn again too. An unpaced show (an exposure, a new palette) sends it all.
void ShowSurface(NativeWindow* native, const SDL_Rect* changed, Pacing pacing) {
    Pace(native, pacing);
    // A null or empty rectangle means the whole surface is sent.
    if (changed != nullptr && changed->w > 0 && changed->h > 0) {
        SDL_UpdateWindowSurfaceRects(native->sdlWindow, changed, 1);
    } else {
        SDL_UpdateWindowSurface(native->sdlWindow);
    }
}

void SurfaceIndexed(NativeWindow* native, const IndexedFrame& frame, const uint8_t* rgb,
                    const FrameRectangle& shown, Pacing pacing) {
    SDL_Surface* surface = SDL_GetWindowSurface(native->sdlWindow);
    // A rectangle worked out for an earlier window size may no longer fit. That picture is skipped
    // without waiting or being counted.
    if (surface == nullptr || !Inside(shown, surface)) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        // SDL_MapRGB puts the channels in the surface's own order, so the scaler can store the
        // values unchanged.
        colours[i] = SDL_MapRGB(surface->format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    SurfaceState& drawn = native->surfaceState;
    const bool fresh = FreshSurface(drawn, surface);
    // Fit runs in a statement of its own. Folded into the test below after fresh, it would be
    // skipped for a new surface and ScaleIndexed would use an old map.
    const bool moved = drawn.map.Fit(shown, frame.width, frame.height);
    const bool whole = fresh || moved || pacing == Pacing::Immediate;
    const PixelTarget target = TargetOf(surface);
    // The bars stay in the surface between frames, so ordinary paced frames neither repaint nor
    // resend them.
    if (whole) FillOutside(target, shown, SDL_MapRGB(surface->format, 0, 0, 0));
    ScaleIndexed(frame, colours, drawn.map, target);
    const SDL_Rect changed{shown.x, shown.y, shown.w, shown.h};
    ShowSurface(native, whole ? nullptr : &changed, pacing);
}

void SurfaceClient(PlatformWindow* window, Pacing pacing) {
    NativeWindow* native = window->native;
    SDL_Surface* surface = SDL_GetWindowSurface(native->sdlWindow);
    if (surface == nullptr) return;
    const int32_t scale = window->scale;
    // The scaled picture is cut off at the surface's edge: a client 320 wide at scale 2 wants 640,
    // but a surface 600 wide gets 600.
    const int32_t w = std::min<int32_t>(window->clientWidth * scale, surface->w);
    const int32_t h = std::min<int32_t>(window->clientHeight * scale, surface->h);
    const PixelTarget target = TargetOf(surface);
    if (FreshSurface(native->surfaceState, surface)) {
        // Only the area outside the client needs clearing, and only on a new surface, as the
        // client rectangle is overwritten at every present.
        FillOutside(target, FrameRectangle{0, 0, w, h}, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    const uint32_t format = surface->format->format;
    // The window system ignores the top byte of RGB888, so ARGB rows fit as they are.
    const bool argb = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    if (scale == 1 && argb) {
        for (int32_t y = 0; y < h; ++y) {
            // Copied row by row, because the surface's pitch may be longer than a client row and w
            // may be shorter than one.
            std::memcpy(target.pixels + ptrdiff_t(y) * target.pitch,
                        window->clientPixels.data() + size_t(y) * size_t(window->clientWidth),
                        size_t(w) * 4);
        }
    } else if (scale == 1) {
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, window->clientPixels.data(),
                          window->clientWidth * 4, format, surface->pixels, surface->pitch);
    } else {
        // Each client pixel becomes a scale x scale block: a row is widened
        // once, then copied (or converted) into its scale rows.
        std::vector<uint32_t>& wide = native->surfaceState.wideRow;
        // Old contents need no clearing when the width is unchanged: row 0 refills the buffer
        // before its first use.
        if (wide.size() != size_t(w)) wide.assign(size_t(w), 0);
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = target.pixels + ptrdiff_t(y) * target.pitch;
            // At scale 3, rows 0, 3 and 6 rebuild the wide row, and the two rows after each reuse
            // it. Row 7 thus shows client row 2.
            if (y % scale == 0) {
                const uint32_t* source =
                    window->clientPixels.data() + size_t(y / scale) * size_t(window->clientWidth);
                // Whole division repeats each pixel: at scale 3, x of 0, 1 and 2 read source 0,
                // and x of 3 reads source 1.
                for (int32_t x = 0; x < w; ++x) wide[size_t(x)] = source[x / scale];
            }
            if (argb) {
                std::memcpy(row, wide.data(), size_t(w) * 4);
            } else {
                SDL_ConvertPixels(w, 1, SDL_PIXELFORMAT_ARGB8888, wide.data(), w * 4, format, row,
                                  surface->pitch);
            }
        }
    }
    ShowSurface(native, nullptr, pacing);
}

// The size of the picture the window shows, in its pixels (the renderer's
// output or the window's surface).
bool PictureSize(NativeWindow* native, int* width, int* height) {
    *width = 0;
    *height = 0;
    // Asked of the renderer and not the window, since on a high-density display its output can
    // have more pixels than the window's nominal size.
    if (native->path == PresentPath::Texture) {
        return SDL_GetRendererOutputSize(native->renderer, width, height) == 0;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(native->sdlWindow);
    if (surface == nullptr) return false;
    *width = surface->w;
    *height = surface->h;
    return true;
}

// The path DEMO_PRESENT asks for, or the cheaper one for this renderer; the
// renderer is made unless the surface is asked for, and kept for the texture path.
bool ChoosePath(NativeWindow* native, PresentPath* path, std::string* why) {
    PathRequest request = PathRequest::Auto;
    std::string reason;
    if (!RequestedPath(&request, &reason)) {
        Fail(reason);
        return false;
    }
    // The surface path writes whole uint32_t pixels, so it is open only to windows with four bytes
    // per pixel.
    const bool surfaceFits = SDL_BYTESPERPIXEL(SDL_GetWindowPixelFormat(native->sdlWindow)) == 4;
    if (request == PathRequest::Surface) {
        if (!surfaceFits) {
            Fail("DEMO_PRESENT is \"surface\", but the window's pixels are not 32-bit");
            return false;
        }
        *path = PresentPath::Surface;
        *why = "DEMO_PRESENT asks for it";
        return true;
    }
    // Decided before a renderer is made, which spares creating one only to destroy it.
    if (request == PathRequest::Auto && surfaceFits && !GpuDevicePresent("/dev")) {
        *path = PresentPath::Surface;
        *why = "the machine has no GPU device (/dev/dri, /dev/nvidiactl)";
        return true;
    }
    errno = 0;
    // SDL_RENDER_VSYNC in the environment overrides the flag.
    const Uint32 flags =
        state.settings.verticalSync == VerticalSync::On ? Uint32{SDL_RENDERER_PRESENTVSYNC} : 0u;
    native->renderer = SDL_CreateRenderer(native->sdlWindow, -1, flags);
    if (native->renderer == nullptr) {
        // Having no renderer is fatal only when the texture path was demanded or the surface
        // cannot serve instead.
        if (request == PathRequest::Texture || !surfaceFits) {
            FailWithSdl();
            return false;
        }
        *path = PresentPath::Surface;
        *why = std::string("SDL has no renderer for the window: ") + SDL_GetError();
        return true;
    }
    if (request == PathRequest::Texture) {
        *path = PresentPath::Texture;
        *why = "DEMO_PRESENT asks for it";
        return true;
    }
    // DrawsInSoftware is also given why, so the reason for either outcome below comes from it.
    const bool software = DrawsInSoftware(native->renderer, why);
    if (software && surfaceFits) {
        // SDL does not allow a window's surface to be used together with a renderer on the same
        // window, so the renderer goes before the surface path is taken. A software renderer is
        // kept if the pixels are not 32-bit.
        SDL_DestroyRenderer(native->renderer);
        native->renderer = nullptr;
        *path = PresentPath::Surface;
    } else {
        *path = PresentPath::Texture;
    }
    return true;
}

}  // namespace

// Gives the same layout as Argb from separate channels: 1, 2, 3 becomes 0xFF010203.
uint32_t NativeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | uint32_t{blue};
}

// On failure no renderer or texture is left behind: ChoosePath fails only without a renderer, and
// a failed texture is undone by StopPresenting. The path must be set before any present, as
// CanShow reads it.
bool StartPresenting(NativeWindow* native, int32_t clientWidth, int32_t clientHeight) {
    PresentPath path = PresentPath::Texture;
    std::string why;
    if (!ChoosePath(native, &path, &why)) return false;
    native->path = path;
    if (path == PresentPath::Texture) {
        errno = 0;
        native->clientTexture =
            SDL_CreateTexture(native->renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, clientWidth, clientHeight);
        if (native->clientTexture == nullptr) {
            FailWithSdl();
            StopPresenting(native);
            return false;
        }
        // Nearest sampling keeps the edges of enlarged pixels sharp, matching the repeated pixels
        // of the surface path.
        SDL_SetTextureScaleMode(native->clientTexture, SDL_ScaleModeNearest);
    }
    // One value for the whole layer: the window started last decides it.
    state.presentPath = PathName(path);
    if (PathReportWanted()) {
        std::fprintf(stderr, "%s: a window presents through the %s path (%s)\n", ProgramName(),
                     PathName(path), why.c_str());
    }
    return true;
}

void StopPresenting(NativeWindow* native) {
    // A rate needs at least two presents. The count is one more than the intervals between them:
    // 101 pictures over 2 seconds print as 50.0.
    if (native->presents > 1 && PathReportWanted()) {
        const double seconds = double(native->lastPresent - native->firstPresent) /
                               double(SDL_GetPerformanceFrequency());
        std::fprintf(stderr, "%s: the window presented %lld pictures, %.1f a second\n",
                     ProgramName(), static_cast<long long>(native->presents),
                     seconds > 0 ? double(native->presents - 1) / seconds : 0.0);
    }
    // Makes Pace record a new first time if the window starts again, and keeps a second stop from
    // reporting twice.
    native->presents = 0;
    // Textures go before their renderer, because SDL_DestroyRenderer frees those it still owns and
    // destroying them afterwards would touch freed memory.
    StopFrames(native);
    if (native->clientTexture) SDL_DestroyTexture(native->clientTexture);
    if (native->renderer) SDL_DestroyRenderer(native->renderer);
    native->clientTexture = nullptr;
    native->renderer = nullptr;
    // Forgets the remembered surface and its scaling map, so a later start does not take old
    // drawing for its own.
    native->surfaceState = SurfaceState{};
}

bool StartFrames(NativeWindow* native, int32_t width, int32_t height) {
    // The surface path scales straight from the frame's indices and needs no texture or buffer.
    if (native->path != PresentPath::Texture) return true;
    errno = 0;
    SDL_Texture* texture = SDL_CreateTexture(native->renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture == nullptr) {
        FailWithSdl();
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // The old texture is released only once the new one exists, so a failed call leaves the
    // previous frame texture and buffer in use.
    if (native->frameTexture) SDL_DestroyTexture(native->frameTexture);
    native->frameTexture = texture;
    native->framePixels.assign(size_t(width) * size_t(height), 0xFF000000u);
    return true;
}

void StopFrames(NativeWindow* native) {
    if (native->frameTexture) SDL_DestroyTexture(native->frameTexture);
    native->frameTexture = nullptr;
    // Assigning a new vector gives the memory back, whereas clear() would keep its capacity.
    native->framePixels = std::vector<uint32_t>();
}

void ClientChanged(PlatformWindow* window) {
    NativeWindow* native = window->native;
    // The surface path reads clientPixels at each present, so only the texture path has a copy to
    // refresh.
    if (native == nullptr || native->path != PresentPath::Texture || !native->clientTexture) return;
    SDL_UpdateTexture(native->clientTexture, nullptr, window->clientPixels.data(),
                      window->clientWidth * 4);
}

// Returns rows from top to bottom, packed at the returned width, as ARGB8888. Every failure gives
// an empty vector with both sizes 0, because they are set only at the end.
std::vector<uint32_t> ReadShownPixels(PlatformWindow* window, int32_t* width, int32_t* height) {
    *width = 0;
    *height = 0;
    int w = 0;
    int h = 0;
    // CanShow comes first since PictureSize reads through native, and the sizes are checked before
    // they become an allocation.
    if (!CanShow(window) || !PictureSize(window->native, &w, &h) || w <= 0 || h <= 0) return {};
    NativeWindow* native = window->native;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (native->path == PresentPath::Texture) {
        if (SDL_RenderReadPixels(native->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                 pixels.data(), w * 4) != 0) {
            return {};
        }
    } else {
        SDL_Surface* surface = SDL_GetWindowSurface(native->sdlWindow);
        if (SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                              SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0) {
            return {};
        }
        // RGB888 has no alpha of its own: what shows is opaque.
        for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
    }
    *width = w;
    *height = h;
    return pixels;
}

void PresentClient(PlatformWindow* window, Pacing pacing) {
    // An exclusive window shows indexed frames, so its client picture is held back from covering
    // them.
    if (!CanShow(window) || window->exclusive) return;
    if (window->native->path == PresentPath::Texture) {
        TextureClient(window, pacing);
    } else {
        SurfaceClient(window, pacing);
    }
}

// The caller chooses the rectangle here, and the surface path drops one that does not lie inside
// the window. PresentFrame works it out from the current size.
void PresentIndexed(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                    const FrameRectangle& shown, Pacing pacing) {
    if (!CanShow(window)) return;
    if (window->native->path == PresentPath::Texture) {
        TextureIndexed(window, frame, rgb, shown, pacing);
    } else {
        SurfaceIndexed(window->native, frame, rgb, shown, pacing);
    }
}

void PresentFrame(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                  Pacing pacing) {
    if (!CanShow(window) || window->frameWidth <= 0 || window->frameHeight <= 0) return;
    int outputWidth = 0;
    int outputHeight = 0;
    // The size is asked for at every frame, so the picture follows a resized window without being
    // told.
    if (!PictureSize(window->native, &outputWidth, &outputHeight)) return;
    const FrameRectangle shown =
        FitFrame(outputWidth, outputHeight, window->frameWidth, window->frameHeight,
                 state.settings.frameFit);
    PresentIndexed(window, frame, rgb, shown, pacing);
}

}  // namespace layer
