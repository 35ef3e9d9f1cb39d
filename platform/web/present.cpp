// Presenting: the picture, already in the canvas's byte order (red, green,
// blue, alpha), goes into an ImageData the page keeps for its size and onto
// the canvas with putImageData. A paced present then yields to the browser
// until its next animation frame, which is also how the loop gives the page
// its turn.

#include <emscripten.h>

#include "platform/web/web_layer.h"

namespace layer {
namespace {

EM_JS(void, PutPixels, (const uint32_t* pixels, int width, int height), {
    Module.demoPage.put(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});

EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

bool CanShow(const PlatformWindow* window) {
    return !window->destroyed && window->native != nullptr;
}

void Show(const uint32_t* pixels, int32_t width, int32_t height, Pacing pacing) {
    PutPixels(pixels, width, height);
    if (pacing == Pacing::Paced && !EM_ASM_INT({ return Module.demoPage.unpaced ? 1 : 0; })) {
        WaitForAnimationFrame();
    }
}

}  // namespace

// Little-endian words whose bytes are red, green, blue, alpha.
uint32_t NativeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t{blue} << 16 | uint32_t{green} << 8 | uint32_t{red};
}

void ClientChanged(PlatformWindow* window) { (void)window; }

void PresentClient(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->exclusive) return;
    Show(window->clientPixels.data(), window->clientWidth, window->clientHeight, pacing);
}

void PresentFrame(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->framePixels.empty()) return;
    Show(window->framePixels.data(), window->frameWidth, window->frameHeight, pacing);
}

}  // namespace layer
