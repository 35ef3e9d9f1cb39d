// Putting pictures on the screen: the client picture at the top-left at its
// window's whole scale, or a full-screen frame scaled with its aspect kept;
// both paced to the refresh.

#include "platform/sdl/layer.h"
#include "platform/sdl/letterbox.h"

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

void Show(PlatformWindow* window, Pacing pacing) {
    if (pacing == Pacing::Paced && window->pacer.enabled) {
        WaitForDeadline(window->pacer);
        ++state.counts.pacedPresents;
    }
    SDL_RenderPresent(window->renderer);
}

bool CanShow(const PlatformWindow* window) {
    return !window->destroyed && window->renderer != nullptr;
}

}  // namespace

void PresentClient(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->exclusive) return;
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->renderer);
    const SDL_Rect client{0, 0, window->clientWidth * window->scale,
                          window->clientHeight * window->scale};
    SDL_RenderCopy(window->renderer, window->clientTexture, nullptr, &client);
    Show(window, pacing);
}

void PresentFrame(PlatformWindow* window, const uint8_t* indices, int32_t pitch, const uint8_t* rgb,
                  Pacing pacing) {
    if (!CanShow(window) || window->frameTexture == nullptr) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 |
                     uint32_t{rgb[3 * i + 2]};
    }
    const int32_t width = window->frameWidth;
    for (int32_t y = 0; y < window->frameHeight; ++y) {
        const uint8_t* source = indices + size_t(y) * size_t(pitch);
        uint32_t* target = window->framePixels.data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) target[x] = colours[source[x]];
    }
    SDL_UpdateTexture(window->frameTexture, nullptr, window->framePixels.data(), width * 4);

    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(window->renderer, &outputWidth, &outputHeight);
    const FrameRectangle shown =
        FitFrame(outputWidth, outputHeight, window->frameWidth, window->frameHeight);
    const SDL_Rect target{shown.x, shown.y, shown.w, shown.h};
    SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
    SDL_RenderClear(window->renderer);
    SDL_RenderCopy(window->renderer, window->frameTexture, nullptr, &target);
    Show(window, pacing);
}

void FrameShown() {
    ++state.framesShown;
    // A copy: the callback may replace itself.
    if (state.onPresent) std::function<void(int64_t)>(state.onPresent)(state.framesShown);
}

}  // namespace layer
