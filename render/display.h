#pragma once
// The one interface through which everything reaches the screen.
//
// Per frame the frame driver calls BeginFrame, then any number of DrawImage and
// DrawSprite, then Present. SetPalette comes once, at load; Paint comes from the
// window procedure whenever the window needs repainting.
//
// Referenced sources: the pixels handed to DrawImage and DrawSprite are pointed
// at, not copied, and must stay valid and unchanged until Present has resolved
// the frame.

#include <cstdint>

struct RleSprite;

class Display {
public:
    virtual ~Display() {}

    // Starts a new frame: every earlier draw is forgotten.
    virtual void BeginFrame() {}

    // Shows w x h pixels whose rows lie w bytes apart, top-left at (x, y).
    // Coordinates may lie off screen; the display clips. A higher priority hides
    // a lower one; at equal priority the later draw wins.
    virtual void DrawImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                           int8_t priority) {
        (void)x, (void)y, (void)pixels, (void)w, (void)h, (void)priority;
    }

    // Shows the opaque pixels of a run-length sprite, top-left at (x, y).
    virtual void DrawSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority) {
        (void)x, (void)y, (void)sprite, (void)priority;
    }

    // Builds the frame from this frame's draws and shows it. May wait for the
    // display's refresh: the only waiting in the program happens here.
    virtual void Present() = 0;

    // rgb: 256 entries of red, green, blue. Copies what it needs; the caller
    // releases the buffer right after the call.
    virtual void SetPalette(const uint8_t* rgb) { (void)rgb; }

    // The window asks to be repainted.
    virtual void Paint() {}

    // Turns a pointer position of the window procedure (the window's client
    // pixels) into the frame's pixels; the same where the window shows the
    // frame 1:1.
    virtual void ClientToFrame(int32_t* x, int32_t* y) const { (void)x, (void)y; }
};
