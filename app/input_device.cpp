#include "app/input_device.h"

#include "platform/win32.h"

int32_t mouseX = 0;
int32_t mouseY = 0;

namespace {

// What each code answers, indexed by code - 1. The two pointer codes carry no
// key; every other entry names the virtual key whose state it returns.
enum class Answer { PointerX, PointerY, KeyState };

struct CodeEntry {
    Answer answer;
    int virtualKey;
};

constexpr uint32_t CodeCount = 13;

constexpr CodeEntry codeTable[CodeCount] = {
    {Answer::PointerX, 0},           // MouseX
    {Answer::PointerY, 0},           // MouseY
    {Answer::KeyState, VK_LBUTTON},  // MouseLeft
    {Answer::KeyState, VK_RBUTTON},  // MouseRight
    {Answer::KeyState, VK_ESCAPE},   // KeyEscape
    {Answer::KeyState, VK_SPACE},    // KeySpace
    {Answer::KeyState, VK_LEFT},     // KeyLeft
    {Answer::KeyState, VK_RIGHT},    // KeyRight
    {Answer::KeyState, VK_UP},       // KeyUp
    {Answer::KeyState, VK_DOWN},     // KeyDown
    {Answer::KeyState, VK_RETURN},   // KeyEnter
    {Answer::KeyState, VK_CONTROL},  // KeyControl
    {Answer::KeyState, VK_MENU},     // KeyAlt
};

}  // namespace

int32_t SystemInput::Query(int32_t code) {
    // One unsigned comparison sends 0, the negative codes and those above the
    // table to the same answer.
    const uint32_t index = static_cast<uint32_t>(code) - 1u;
    if (index > CodeCount - 1) return 0;
    const CodeEntry& entry = codeTable[index];
    switch (entry.answer) {
        case Answer::PointerX:
            return mouseX;
        case Answer::PointerY:
            return mouseY;
        case Answer::KeyState:
            break;
    }
    // The key state is 16 bits; its sign (held down) must survive the widening.
    const SHORT state = GetAsyncKeyState(entry.virtualKey);
    return static_cast<int32_t>(static_cast<int16_t>(state));
}
