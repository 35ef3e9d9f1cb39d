#pragma once
// The scripted user of the benchmarks and of --timedemo: the view moving 3
// pixels a frame diagonally (turning back at the arrow-key limits, as a user
// holding two keys and switching them would), the animation and sweep
// counters advancing, the pointer at rest at the screen's centre. The motion
// steps by the frame driver's own rules, so it knows the view of every frame
// without reading the driver.

#include <cstdint>

#include "app/input_device.h"

struct HeldKeys {
    bool left, right, up, down;
};

// The frame driver's counters and view, stepped by its own rules.
class SceneMotion {
public:
    // A width x height screen over a map of mapPixelWidth x mapPixelHeight
    // with tiles of tileWidth x tileHeight; the view starts centred.
    SceneMotion(int32_t width, int32_t height, int32_t mapPixelWidth, int32_t mapPixelHeight,
                int32_t tileWidth, int32_t tileHeight);

    // The arrow keys the user holds in the coming frame.
    HeldKeys Keys() const;
    // One run step: the keys move the view within the limits, the counters
    // advance; a view that has reached a limit turns back for the next frame.
    void Step();

    int32_t Fold() const { return sweep < width ? sweep : 2 * width - sweep; }

    int32_t width;
    int32_t height;
    int32_t viewX;
    int32_t viewY;
    int32_t animFrame = 0;
    int32_t sweep = 0;
    int64_t frames = 0;     // Step calls
    int64_t lastTurn = -1;  // the Step that last turned the view, -1 before any
    int32_t pointerX;       // at rest at the screen's centre
    int32_t pointerY;

private:
    int32_t minX, maxX, minY, maxY;
    int32_t stepX = 1;  // +1 right, -1 left
    int32_t stepY = 1;  // +1 down, -1 up
};

// The user the frame driver sees: the keys held, the pointer where it is, and
// ESC pressed once when asked; every other code answers 0.
class ScriptedUser : public InputDevice {
public:
    int32_t Query(int32_t code) override;

    HeldKeys keys{};
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    bool escapePressed = false;  // cleared by the query that reports it
};
