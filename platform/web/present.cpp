// Presenting: the picture, in the canvas's byte order (red, green, blue,
// alpha) already or, for a full-screen frame, converted to it here, goes into
// an ImageData the page keeps for its size and onto the canvas with
// putImageData. A paced present then yields to the browser
// until its next animation frame, which is also how the loop gives the page
// its turn. Unpaced (--no-vsync, a timed run) such a present yields only once a
// refresh period has passed since the last yield, and then through a message
// to itself, which comes back at once: the canvas and the page's events keep
// up, and the frames are not held to the refresh rate.

#include <emscripten.h>

#include <cstddef>
#include <vector>

#include "platform/web/web_layer.h"

namespace layer {
namespace {

EM_JS(void, PutPixels, (const uint32_t* pixels, int width, int height), {
    Module.demoPage.put(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height);
});

EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    Module.demoYielded = performance.now();
});

// An unpaced loop yields after one refresh at 60 Hz: the page does not say
// its own rate.
constexpr double UnpacedYieldMilliseconds = 16;

EM_JS(int, YieldIsDue, (double milliseconds), {
    return performance.now() - (Module.demoYielded || 0) >= milliseconds ? 1 : 0;
});

EM_ASYNC_JS(void, YieldToPage, (), {
    await new Promise(function(resolve) {
        var channel = new MessageChannel();
        channel.port1.onmessage = function() { resolve(); };
        channel.port2.postMessage(0);
    });
    Module.demoYielded = performance.now();
});

bool CanShow(const PlatformWindow* window) {
    return !window->destroyed && window->native != nullptr;
}

void Show(const uint32_t* pixels, int32_t width, int32_t height, Pacing pacing) {
    PutPixels(pixels, width, height);
    if (pacing == Pacing::Immediate) return;
    if (state.settings.verticalSync == VerticalSync::On) {
        WaitForAnimationFrame();
        ++state.counts.pacedPresents;
    } else if (YieldIsDue(UnpacedYieldMilliseconds)) {
        YieldToPage();
    }
}

}  // namespace

// Little-endian words whose bytes are red, green, blue, alpha.
uint32_t NativeColour(uint8_t red, uint8_t green, uint8_t blue) {
    return 0xFF000000u | uint32_t{blue} << 16 | uint32_t{green} << 8 | uint32_t{red};
}

// The colour conversion of a frame, a function entered once per frame. V8
// optimises a wasm function for its next call, never during a call, so a
// loop inlined into a caller that runs for the whole program (main, in the
// benchmark page) would stay in the baseline tier. Exported and not inlined by
// the compiler, it also stays out of the link step's inlining, which takes in
// a function with loops only when nothing outside the module can call it.
extern "C" EMSCRIPTEN_KEEPALIVE __attribute__((noinline)) void demo_convert_frame(
    uint32_t* pixels, const uint8_t* indices, int32_t pitch, int32_t width, int32_t height,
    const uint8_t* rgb) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = NativeColour(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = indices + ptrdiff_t(y) * pitch;
        uint32_t* target = pixels + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) target[x] = colours[source[x]];
    }
}

void ClientChanged(PlatformWindow* window) { (void)window; }

void PresentClient(PlatformWindow* window, Pacing pacing) {
    if (!CanShow(window) || window->exclusive) return;
    Show(window->clientPixels.data(), window->clientWidth, window->clientHeight, pacing);
}

void PresentFrame(PlatformWindow* window, const IndexedFrame& frame, const uint8_t* rgb,
                  Pacing pacing) {
    if (!CanShow(window)) return;
    std::vector<uint32_t>& pixels = window->native->framePixels;
    if (pixels.size() != size_t(frame.width) * size_t(frame.height)) return;
    demo_convert_frame(pixels.data(), frame.indices, frame.pitch, frame.width, frame.height, rgb);
    Show(pixels.data(), frame.width, frame.height, pacing);
}

}  // namespace layer
