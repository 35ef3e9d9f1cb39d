// Prints the refresh rate SDL gives for the desktop's mode of display 0 on
// the X server of DISPLAY, as the platform layer reads it to pace its
// presents (0 when SDL gives none); exits with status 1 and SDL's reason on
// standard error when SDL cannot tell.

#include <SDL.h>

#include <cstdio>

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl_refresh_probe: %s\n", SDL_GetError());
        return 1;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        std::fprintf(stderr, "sdl_refresh_probe: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    std::printf("%d\n", mode.refresh_rate);
    SDL_Quit();
    return 0;
}
