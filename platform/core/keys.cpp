// Asynchronous key state, kept from the implementation's key and button events.

#include "platform/core/layer.h"

namespace layer {

// A repeat is no new press: it only says the key is (still) down.
void KeyChanged(int virtualKey, uint8_t sourceBit, bool down, bool repeat) {
    if (virtualKey < 0 || virtualKey > 255) return;
    KeyRecord& record = state.keys[virtualKey];
    if (down) {
        record.downSources |= sourceBit;
        if (!repeat) {
            record.pressed = true;
            if (record.presses < UINT32_MAX) ++record.presses;
        }
    } else {
        record.downSources &= static_cast<uint8_t>(~sourceBit);
    }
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

UINT TakeKeyPresses(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    layer::PumpKeyEvents();
    layer::KeyRecord& record = layer::state.keys[virtualKey];
    const UINT presses = record.presses;
    record.presses = 0;
    return presses;
}
