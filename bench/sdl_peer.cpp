// The peer of the whole-program CPU benchmark (bench/program_cpu.sh): a bare
// SDL2 program that shows a moving 8-bit picture the way SDL's users do. An
// INDEX8 surface with a palette, blitted to an ARGB surface, uploaded to a
// streaming texture and copied by the renderer with a logical size (aspect
// kept, nearest-neighbour) with vsync; where vsync does not wait, the loop
// caps itself at the display's refresh with SDL_Delay, as such programs do.
//
//   bench_sdl_peer --window W H [FRAMES]        a captioned window of W x H
//   bench_sdl_peer --full-screen W H [FRAMES]   the desktop's full screen (a borderless
//                                               window of its size), a W x H picture
//
// With FRAMES it ends by itself after that many (the smoke run).
// The window is titled "sdl-peer"; ESC or closing it ends the program, which
// then says how many pictures it presented and how many a second.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Fail(const char* what) {
    std::fprintf(stderr, "bench_sdl_peer: %s: %s\n", what, SDL_GetError());
    return 1;
}

// Diagonal bands that move one pixel a frame and a square that circles: every
// frame differs from the one before, all over.
void DrawFrame(SDL_Surface* frame, int tick) {
    auto* pixels = static_cast<Uint8*>(frame->pixels);
    for (int y = 0; y < frame->h; ++y) {
        Uint8* row = pixels + y * frame->pitch;
        for (int x = 0; x < frame->w; ++x) row[x] = static_cast<Uint8>((x + y + tick) >> 3);
    }
    const int side = frame->h / 8;
    const int cx = frame->w / 2 + (tick * 3 % frame->w) / 4 - frame->w / 8;
    const int cy = frame->h / 2 - side / 2;
    SDL_Rect square{cx, cy, side, side};
    SDL_FillRect(frame, &square, 255);
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc != 4 && argc != 5) || (std::strcmp(argv[1], "--window") != 0 &&
                                     std::strcmp(argv[1], "--full-screen") != 0)) {
        std::fprintf(stderr, "usage: bench_sdl_peer --window|--full-screen WIDTH HEIGHT [FRAMES]\n");
        return 2;
    }
    const int frames = argc == 5 ? std::atoi(argv[4]) : 0;
    const bool fullScreen = std::strcmp(argv[1], "--full-screen") == 0;
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        std::fprintf(stderr, "bench_sdl_peer: no picture of %s x %s\n", argv[2], argv[3]);
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Full screen is a borderless window of the desktop's size at its origin:
    // where no window manager resizes a full-screen window (Xvfb), SDL would
    // leave it at the picture's size, and the X server would copy a fraction
    // of what it copies for the programs, whose full screen covers the desktop.
    SDL_DisplayMode desktop;
    if (fullScreen && SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return Fail("SDL_GetDesktopDisplayMode");
    SDL_Window* window =
        fullScreen ? SDL_CreateWindow("sdl-peer", 0, 0, desktop.w, desktop.h,
                                      SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS)
                   : SDL_CreateWindow("sdl-peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      width, height, 0);
    if (window == nullptr) return Fail("SDL_CreateWindow");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer == nullptr) return Fail("SDL_CreateRenderer");
    SDL_RenderSetLogicalSize(renderer, width, height);

    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* converted =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    if (frame == nullptr || converted == nullptr || texture == nullptr) return Fail("setup");
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = SDL_Color{Uint8(i), Uint8(255 - i), Uint8(i * 7), 255};
    }
    SDL_SetPaletteColors(frame->format->palette, colours, 0, 256);

    int refresh = 60;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
        refresh = mode.refresh_rate;
    }
    const Uint64 period = SDL_GetPerformanceFrequency() / Uint64(refresh);
    Uint64 next = SDL_GetPerformanceCounter();

    const Uint64 start = SDL_GetPerformanceCounter();
    bool running = true;
    int tick = 0;
    for (; running && (frames <= 0 || tick < frames); ++tick) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
                running = false;
            }
        }
        DrawFrame(frame, tick);
        SDL_BlitSurface(frame, nullptr, converted, nullptr);
        SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < next) {
            SDL_Delay(Uint32((next - now) * 1000 / SDL_GetPerformanceFrequency()));
        } else if (now > next + period) {
            next = now;  // fell behind: start the schedule again
        }
    }
    const double seconds =
        double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
    std::printf("bench_sdl_peer: presented %d pictures, %.1f a second\n", tick,
                seconds > 0 ? tick / seconds : 0.0);
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(converted);
    SDL_FreeSurface(frame);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
