// Asynchronous key state, kept from the implementation's key and button
// events, and the key messages those key events make.

#include "platform/core/layer.h"

namespace layer {
namespace {

// As Windows words a key message's lParam: a repeat count of 1 (bits 0-15),
// bit 30 set when the key was down before (a repeat, and every key-up), bit 31
// set for a key-up.
LPARAM KeyMessageParameter(bool down, bool repeat) {
    uint32_t word = 1;
    if (!down || repeat) word |= 1u << 30;
    if (!down) word |= 1u << 31;
    return static_cast<LPARAM>(word);
}

void Track(int virtualKey, uint8_t sourceBit, bool down, bool repeat) {
    KeyRecord& record = state.keys[virtualKey];
    if (down) {
        record.downSources |= sourceBit;
        // A repeat is no new press: it only says the key is (still) down.
        if (!repeat) record.pressed = true;
    } else {
        record.downSources &= static_cast<uint8_t>(~sourceBit);
    }
}

}  // namespace

void KeyChanged(PlatformWindow* window, int virtualKey, uint8_t sourceBit, bool down,
                bool repeat) {
    if (virtualKey < 0 || virtualKey > 255) return;
    Track(virtualKey, sourceBit, down, repeat);
    if (window == nullptr || window->destroyed) return;
    Post(window, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(virtualKey),
         KeyMessageParameter(down, repeat));
}

void ButtonChanged(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255) return;
    Track(virtualKey, 1, down, false);
}

}  // namespace layer

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    layer::PumpKeyEvents();
    layer::KeyRecord& record = layer::state.keys[virtualKey];
    SHORT result = record.downSources != 0 ? INT16_MIN : 0;
    if (record.pressed) result = static_cast<SHORT>(result | 1);
    record.pressed = false;
    return result;
}
