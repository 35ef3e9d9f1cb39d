/*
 * Moves a scripted view over the map and answers input queries as a user would. Step applies the
 * keys that Keys derives from the current direction, advances the counters, then reverses an axis
 * that has reached its limit. ScriptedUser is not linked to SceneMotion: its keys and pointer have
 * to be set from outside.
 */
#include "app/scene_motion.h"

#include <algorithm>

#include "app/frame_driver.h"

namespace {

constexpr int32_t ScrollStep = 3;
constexpr int32_t PressedKey = 1;    // a press since the last query, released since

}  // namespace

// The view keeps one tile of margin inside the map. A 1280-pixel map, 640-pixel screen and
// 32-pixel tiles start viewX at 320, between 32 and 608.
SceneMotion::SceneMotion(int32_t width, int32_t height, int32_t mapPixelWidth,
                         int32_t mapPixelHeight, int32_t tileWidth, int32_t tileHeight)
    : width(width),
      height(height),
      viewX((mapPixelWidth - width) / 2),
      viewY((mapPixelHeight - height) / 2),
      pointerX(width / 2),
      pointerY(height / 2),
      minX(tileWidth),
      maxX(mapPixelWidth - tileWidth - width),
      minY(tileHeight),
      maxY(mapPixelHeight - tileHeight - height) {}

HeldKeys SceneMotion::Keys() const { return {stepX < 0, stepX > 0, stepY < 0, stepY > 0}; }

void SceneMotion::Step() {
    const HeldKeys keys = Keys();
    if (keys.left) viewX = std::max(viewX - ScrollStep, minX);
    if (keys.right) viewX = std::min(viewX + ScrollStep, maxX);
    if (keys.up) viewY = std::max(viewY - ScrollStep, minY);
    if (keys.down) viewY = std::min(viewY + ScrollStep, maxY);
    animFrame = (animFrame + 1) % AnimationFrames;
    // Runs from 0 to 2 * width - 1, which Fold turns into a rise to width and a fall back.
    sweep = (sweep + 1) % (2 * width);
    ++frames;
    // The clamping above makes the equality reliable: from 607 with a limit of 608, a step of 3
    // lands on 608, not 610.
    if ((stepX > 0 && viewX == maxX) || (stepX < 0 && viewX == minX)) {
        stepX = -stepX;
        lastTurn = frames;
    }
    if ((stepY > 0 && viewY == maxY) || (stepY < 0 && viewY == minY)) {
        stepY = -stepY;
        lastTurn = frames;
    }
}

int32_t ScriptedUser::Query(int32_t code) {
    switch (code) {
        case MouseX:
            return pointerX;
        case MouseY:
            return pointerY;
        case KeyLeft:
            return keys.left ? HeldKeyState : 0;
        case KeyRight:
            return keys.right ? HeldKeyState : 0;
        case KeyUp:
            return keys.up ? HeldKeyState : 0;
        case KeyDown:
            return keys.down ? HeldKeyState : 0;
        case KeyEscape: {
            // Copied before clearing, so one press is reported once.
            const bool pressed = escapePressed;
            escapePressed = false;
            return pressed ? PressedKey : 0;
        }
        default:
            return 0;
    }
}
