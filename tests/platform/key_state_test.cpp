// GetAsyncKeyState and TakeKeyPresses over SDL's key and button events.

#include <SDL.h>

#include "tests/platform/platform_fixture.h"

namespace {

class KeyStateTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        MakeCaptionedWindow(64, 64);
    }
};

bool Held(SHORT state) { return state < 0; }
bool PressedSinceLastQuery(SHORT state) { return (state & 1) != 0; }

// Every key the input device asks about, by key and by mouse button.
class EveryKeyTest : public KeyStateTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKeyTest, HeldKeyIsNegativeOnEveryQueryAndReportsItsPressOnce) {
    const int key = GetParam();
    EXPECT_EQ(GetAsyncKeyState(key), 0);
    TestKey(key, KeyAction::Press);
    const SHORT first = GetAsyncKeyState(key);
    EXPECT_TRUE(Held(first));
    EXPECT_TRUE(PressedSinceLastQuery(first));
    for (int query = 0; query < 3; ++query) {
        const SHORT later = GetAsyncKeyState(key);
        EXPECT_TRUE(Held(later)) << "query " << query;
        EXPECT_FALSE(PressedSinceLastQuery(later)) << "query " << query;
    }
    TestKey(key, KeyAction::Release);
    EXPECT_EQ(GetAsyncKeyState(key), 0);
}

TEST_P(EveryKeyTest, PressAndReleaseBetweenQueriesIsSeenOnceThenForgotten) {
    const int key = GetParam();
    TestKey(key, KeyAction::Press);
    TestKey(key, KeyAction::Release);
    const SHORT next = GetAsyncKeyState(key);
    EXPECT_GT(next, 0);
    EXPECT_TRUE(PressedSinceLastQuery(next));
    EXPECT_EQ(GetAsyncKeyState(key), 0);
}

INSTANTIATE_TEST_SUITE_P(InputDeviceKeys, EveryKeyTest,
                         ::testing::Values(VK_LBUTTON, VK_RBUTTON, VK_ESCAPE, VK_SPACE, VK_LEFT,
                                           VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_CONTROL,
                                           VK_MENU));

TEST_F(KeyStateTest, RepeatIsNoNewPress) {
    TestKey(VK_RIGHT, KeyAction::Press);
    ASSERT_TRUE(PressedSinceLastQuery(GetAsyncKeyState(VK_RIGHT)));
    TestKey(VK_RIGHT, KeyAction::Repeat);
    TestKey(VK_RIGHT, KeyAction::Repeat);
    const SHORT state = GetAsyncKeyState(VK_RIGHT);
    EXPECT_TRUE(Held(state));
    EXPECT_FALSE(PressedSinceLastQuery(state));
}

TEST_F(KeyStateTest, KeysAreIndependent) {
    TestKey(VK_LEFT, KeyAction::Press);
    EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);
    EXPECT_TRUE(Held(GetAsyncKeyState(VK_LEFT)));
    // Querying one key does not consume another's press.
    TestKey(VK_UP, KeyAction::Press);
    TestKey(VK_UP, KeyAction::Release);
    EXPECT_TRUE(Held(GetAsyncKeyState(VK_LEFT)));
    EXPECT_TRUE(PressedSinceLastQuery(GetAsyncKeyState(VK_UP)));
}

// TakeKeyPresses counts what GetAsyncKeyState's press bit merges, and the two
// consume nothing of each other's.
TEST_F(KeyStateTest, PressesAreCountedSinceTheLastTakeApartFromThePressBit) {
    EXPECT_EQ(TakeKeyPresses(VK_F12), 0u);
    for (int press = 0; press < 20; ++press) {
        TestKey(VK_F12, KeyAction::Press);
        TestKey(VK_F12, KeyAction::Repeat);
        TestKey(VK_F12, KeyAction::Release);
    }
    const SHORT state = GetAsyncKeyState(VK_F12);
    EXPECT_EQ(state, 1);  // up, and one press for all twenty
    EXPECT_EQ(TakeKeyPresses(VK_F12), 20u);
    EXPECT_EQ(TakeKeyPresses(VK_F12), 0u);

    TestKey(VK_F12, KeyAction::Press);
    EXPECT_EQ(TakeKeyPresses(VK_F12), 1u);
    EXPECT_EQ(GetAsyncKeyState(VK_F12), static_cast<SHORT>(INT16_MIN | 1));
    TestKey(VK_F12, KeyAction::Release);
    EXPECT_EQ(TakeKeyPresses(VK_F2), 0u);
    EXPECT_EQ(TakeKeyPresses(-1), 0u);
    EXPECT_EQ(TakeKeyPresses(256), 0u);
}

TEST_F(KeyStateTest, KeyEventsReachTheStateThroughTheMessagePumpToo) {
    TestKey(VK_ESCAPE, KeyAction::Press);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    TestKey(VK_ESCAPE, KeyAction::Release);
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    // Pumped before the query: not down any more, but the press is remembered.
    const SHORT state = GetAsyncKeyState(VK_ESCAPE);
    EXPECT_FALSE(Held(state));
    EXPECT_TRUE(PressedSinceLastQuery(state));
}

void PushKey(SDL_Keycode key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

TEST_F(KeyStateTest, ControlAndAltStayDownWhileEitherSideIs) {
    const struct {
        int virtualKey;
        SDL_Keycode left;
        SDL_Keycode right;
    } pairs[] = {{VK_CONTROL, SDLK_LCTRL, SDLK_RCTRL}, {VK_MENU, SDLK_LALT, SDLK_RALT}};
    for (const auto& pair : pairs) {
        PushKey(pair.left, true);
        PushKey(pair.right, true);
        PushKey(pair.left, false);
        EXPECT_TRUE(Held(GetAsyncKeyState(pair.virtualKey))) << pair.virtualKey;
        PushKey(pair.right, false);
        EXPECT_EQ(GetAsyncKeyState(pair.virtualKey), 0) << pair.virtualKey;
    }
}

TEST_F(KeyStateTest, UnknownVirtualKeysAnswerZero) {
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    EXPECT_EQ(GetAsyncKeyState(0x41), 0);
}

}  // namespace
