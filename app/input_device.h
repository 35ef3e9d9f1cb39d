#pragma once
// The frame driver's only source of user input.

#include <cstdint>

enum InputCode : int32_t {
    MouseX = 1,
    MouseY = 2,
    MouseLeft = 3,
    MouseRight = 4,
    KeyEscape = 5,
    KeySpace = 6,
    KeyLeft = 7,
    KeyRight = 8,
    KeyUp = 9,
    KeyDown = 10,
    KeyEnter = 11,
    KeyControl = 12,
    KeyAlt = 13,
};

class InputDevice {
public:
    virtual ~InputDevice() {}
    // MouseX and MouseY give the pointer position; a key code gives its key
    // state (negative while held, lowest bit for a press since the previous
    // query of that key, 0 otherwise); any other code gives 0.
    virtual int32_t Query(int32_t code) = 0;
};

// The key state of a key held down with no press since the last query: the
// platform's 16-bit state with only its sign bit set. Scripted users answer it.
constexpr int32_t HeldKeyState = -32768;

// Answers from the stored pointer position and the platform's key state.
class SystemInput : public InputDevice {
public:
    int32_t Query(int32_t code) override;
};

// Client-area pointer position, 0 .. 65535 each; written only by the window
// procedure, read only by SystemInput.
extern int32_t mouseX;
extern int32_t mouseY;
