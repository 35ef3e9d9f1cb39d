// SystemInput over a scripted stand-in for the platform's key state.

#include "app/input_device.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/win32.h"

namespace {
// Runs SystemInput against a replacement GetAsyncKeyState that notes each virtual key asked for
// and answers from keyStates. A test primes keyStates or the mouseX and mouseY globals, calls
// Query, then checks both the value returned and the keys noted. All of these outlive a test, so
// SetUp clears them first.
std::map<int, SHORT> keyStates;
std::vector<int> keyQueries;
}  // namespace

// Stands outside the unnamed namespace because calls from other translation units can link only to
// a function with external linkage.
SHORT GetAsyncKeyState(int virtualKey) {
    keyQueries.push_back(virtualKey);
    // Looks up without inserting, so a key the test never set reads as 0.
    const auto found = keyStates.find(virtualKey);
    return found == keyStates.end() ? 0 : found->second;
}

namespace {

class SystemInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        keyStates.clear();
        keyQueries.clear();
        mouseX = 0;
        mouseY = 0;
    }
    SystemInput device;
};

TEST_F(SystemInputTest, CodesOutsideTheTableGiveZeroWithoutAsking) {
    // Key 0 answers -1, so a code wrongly passed on as virtual key 0 shows in the result too.
    keyStates[0] = -1;
    for (int32_t code : {0, 14, -1, 15, 100, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(device.Query(code), 0);
    }
    EXPECT_TRUE(keyQueries.empty());
}

TEST_F(SystemInputTest, PointerCodesGiveTheStoredPositionUnsigned) {
    EXPECT_EQ(device.Query(MouseX), 0);
    EXPECT_EQ(device.Query(MouseY), 0);
    // 65535 would come back as -1 if it passed through a signed 16-bit value.
    mouseX = 65535;
    mouseY = 12345;
    EXPECT_EQ(device.Query(MouseX), 65535);
    EXPECT_EQ(device.Query(MouseY), 12345);
    mouseY = 65535;
    EXPECT_EQ(device.Query(MouseY), 65535);
    EXPECT_TRUE(keyQueries.empty());
}

TEST_F(SystemInputTest, EachKeyCodeAsksItsOwnVirtualKeyOnce) {
    const std::map<int32_t, int> keys = {
        {MouseLeft, 0x01}, {MouseRight, 0x02}, {KeyEscape, 0x1B}, {KeySpace, 0x20},
        {KeyLeft, 0x25},   {KeyRight, 0x27},   {KeyUp, 0x26},     {KeyDown, 0x28},
        {KeyEnter, 0x0D},  {KeyControl, 0x11}, {KeyAlt, 0x12},
    };
    // Each key gets its own odd state, 1, 3, 5 and so on, so neither a zero nor the previous key's
    // answer can pass.
    int16_t state = 1;
    for (const auto& [code, virtualKey] : keys) {
        SCOPED_TRACE(code);
        keyStates.clear();
        keyQueries.clear();
        keyStates[virtualKey] = state;
        EXPECT_EQ(device.Query(code), state);
        EXPECT_EQ(keyQueries, std::vector<int>{virtualKey});
        state = static_cast<int16_t>(state + 2);
    }
}

TEST_F(SystemInputTest, KeyStateIsSignExtendedFrom16Bits) {
    struct Case {
        uint16_t platform;
        int32_t expected;
    };
    const Case cases[] = {
        {0x8000, -32768},               // held
        {0x8001, -32767},               // held, and pressed since the last query
        {0xFFFF, -1},     {0x0001, 1},  // pressed and released since the last query
        {0x7FFF, 32767},  {0x0000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        // 0x8000 is 32768 unsigned and -32768 as a SHORT; Query must keep that sign when widening.
        keyStates[VK_LEFT] = static_cast<SHORT>(c.platform);
        EXPECT_EQ(device.Query(KeyLeft), c.expected);
    }
}

TEST_F(SystemInputTest, EveryKeyQueryIsAFreshPlatformQuery) {
    // A remembered answer would give 1 again after the state drops to 0.
    keyStates[VK_ESCAPE] = 1;
    EXPECT_EQ(device.Query(KeyEscape), 1);
    keyStates[VK_ESCAPE] = 0;
    EXPECT_EQ(device.Query(KeyEscape), 0);
    EXPECT_EQ(keyQueries, (std::vector<int>{VK_ESCAPE, VK_ESCAPE}));
}

}  // namespace
