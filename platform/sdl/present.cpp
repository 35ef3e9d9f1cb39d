// Putting pictures on the screen: the client picture 1:1 at the top-left, or a
// full-screen frame scaled with its aspect kept; both paced to the refresh.

#include "platform/core/letterbox.h"
#include "platform/sdl/sdl_layer.h"

namespace layer {
namespace {

// SDL_Delay sleeps whole milliseconds and may wake early by less than one;
// the next deadline still counts from this one, so the rate stays exact.
void WaitForDeadline(PresentPacer& pacer) {
    uint64_t now = SDL_GetPerformanceCounter();
    if (pacer.deadline != 0 && now < pacer.deadline) {
        const uint64_t milliseconds = (pacer.deadline - now) * 1000 / SDL_GetPerformanceFrequency();
        if (milliseconds > 0) SDL_Delay(static_cast<Uint32>(milliseconds));
        now = SDL_GetPerformanceCounter();
    }
    // After a pause (no presents for a while) the schedule starts again.
    const bool behind = pacer.deadline == 0 || now > pacer.deadline + pacer.period;
    pacer.deadline = (behind ? now : pacer.deadline) + pacer.period;
}

void Show(NativeWindow* native, Pacing pacing) {
    if (pacing == Pacing::Paced && native->pacer.enabled) WaitForDeadline(native->pacer);
    SDL_RenderPresent(native->renderer);
}

bool CanShow(const PlatformWindow* window) {
    return !window->destroyed && window->native != nullptr && window->native->renderer != nullptr;
}

}  // namespace

uint32_t NativeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | uint32_t{blue};
}

void ClientChanged(PlatformWindow* window) {
    SDL_UpdateTexture(window->native->clientTexture, nullptr, window->clientPixels.data(),
                      window->clientWidth * 4);
}

void PresentClient(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->exclusive) return;
    NativeWindow* native = window->native;
    SDL_SetRenderDrawColor(native->renderer, 0, 0, 0, 255);
    SDL_RenderClear(native->renderer);
    const SDL_Rect client{0, 0, window->clientWidth, window->clientHeight};
    SDL_RenderCopy(native->renderer, native->clientTexture, nullptr, &client);
    Show(native, pacing);
}

void PresentFrame(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->native->frameTexture == nullptr) return;
    NativeWindow* native = window->native;
    SDL_UpdateTexture(native->frameTexture, nullptr, window->framePixels.data(),
                      window->frameWidth * 4);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(native->renderer, &outputWidth, &outputHeight);
    const FrameRectangle shown =
        FitFrame(outputWidth, outputHeight, window->frameWidth, window->frameHeight);
    const SDL_Rect target{shown.x, shown.y, shown.w, shown.h};
    SDL_SetRenderDrawColor(native->renderer, 0, 0, 0, 255);
    SDL_RenderClear(native->renderer);
    SDL_RenderCopy(native->renderer, native->frameTexture, nullptr, &target);
    Show(native, pacing);
}

}  // namespace layer
