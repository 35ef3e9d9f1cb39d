// GetAsyncKeyState and the key messages over SDL's key and button events.

#include <SDL.h>

#include "tests/platform/platform_fixture.h"

namespace {

// Feeds key and button events in through TestKey and raw SDL events, then reads them back in two
// ways: as GetAsyncKeyState's per-key state and as WM_KEYDOWN and WM_KEYUP messages in the queue.
// Each test starts from a reset layer with one 64 x 64 window. Held reads the sign bit of a state
// and PressedSinceLastQuery reads bit 0. A query clears bit 0, so the number and order of the
// queries are part of what the tests check. TakeKeyMessages counts the queued messages separately
// from that state.
class KeyStateTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        MakeCaptionedWindow(64, 64);
    }
};

// The held bit is the top bit of a 16-bit SHORT, which is its sign: 0x8001 is -32767 and counts as
// held, 1 does not.
bool Held(SHORT state) { return state < 0; }
bool PressedSinceLastQuery(SHORT state) { return (state & 1) != 0; }

// Every key the input device asks about, by key and by mouse button.
class EveryKeyTest : public KeyStateTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKeyTest, HeldKeyIsNegativeOnEveryQueryAndReportsItsPressOnce) {
    const int key = GetParam();
    EXPECT_EQ(GetAsyncKeyState(key), 0);
    TestKey(key, KeyAction::Press);
    // Kept in a variable because both bits must come from the same query; a second call would
    // already find the press bit cleared.
    const SHORT first = GetAsyncKeyState(key);
    EXPECT_TRUE(Held(first));
    EXPECT_TRUE(PressedSinceLastQuery(first));
    for (int query = 0; query < 3; ++query) {
        const SHORT later = GetAsyncKeyState(key);
        EXPECT_TRUE(Held(later)) << "query " << query;
        EXPECT_FALSE(PressedSinceLastQuery(later)) << "query " << query;
    }
    TestKey(key, KeyAction::Release);
    // Exactly 0, not just non-negative: the first query used up the press bit and a release sets
    // none.
    EXPECT_EQ(GetAsyncKeyState(key), 0);
}

TEST_P(EveryKeyTest, PressAndReleaseBetweenQueriesIsSeenOnceThenForgotten) {
    const int key = GetParam();
    TestKey(key, KeyAction::Press);
    TestKey(key, KeyAction::Release);
    const SHORT next = GetAsyncKeyState(key);
    // Above zero means the sign bit is clear while bit 0 is set, so the key is up but its press is
    // remembered.
    EXPECT_GT(next, 0);
    EXPECT_TRUE(PressedSinceLastQuery(next));
    EXPECT_EQ(GetAsyncKeyState(key), 0);
}

// Runs both tests above for each of the eleven keys, so the two mouse buttons must obey the same
// rules as the keyboard.
INSTANTIATE_TEST_SUITE_P(InputDeviceKeys, EveryKeyTest,
                         ::testing::Values(VK_LBUTTON, VK_RBUTTON, VK_ESCAPE, VK_SPACE, VK_LEFT,
                                           VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN, VK_CONTROL,
                                           VK_MENU));

TEST_F(KeyStateTest, RepeatIsNoNewPress) {
    TestKey(VK_RIGHT, KeyAction::Press);
    // This query uses up the press bit of the real press, so a bit seen after the repeats could
    // only come from them.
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

// The key messages of one virtual key taken from the queue, up to the paint
// that stays there: presses (WM_KEYDOWN, bit 30 clear), repeats (bit 30 set)
// and releases (WM_KEYUP, bits 30 and 31 set, as every key-up has them).
struct KeyMessages {
    UINT presses = 0;
    UINT repeats = 0;
    UINT releases = 0;
};

// Peeks before each fetch, since GetMessageA would block on an empty queue and would take the
// paint. Messages for other keys are removed and dropped too, so a second call cannot find them.
// Nothing is dispatched, so the window procedure does not see these messages.
KeyMessages TakeKeyMessages(int virtualKey) {
    KeyMessages taken;
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_PAINT) {
        GetMessageA(&message, nullptr, 0, 0);
        if (message.wParam != static_cast<WPARAM>(virtualKey)) continue;
        const uintptr_t bits = static_cast<uintptr_t>(message.lParam);
        EXPECT_EQ(bits & 0xFFFF, 1u) << "the repeat count";
        // The shift binds tighter than the mask, so this is bit 30 alone. A key-up with lParam
        // 0xC0000001 gives 1 here, 1 for bit 31 and a repeat count of 1.
        const bool wasDown = (bits >> 30 & 1) != 0;
        if (message.message == WM_KEYDOWN) {
            EXPECT_EQ(bits >> 31 & 1, 0u) << "a key-down's transition bit";
            ++(wasDown ? taken.repeats : taken.presses);
        } else if (message.message == WM_KEYUP) {
            EXPECT_TRUE(wasDown) << "a key-up's previous state";
            EXPECT_EQ(bits >> 31 & 1, 1u) << "a key-up's transition bit";
            ++taken.releases;
        }
    }
    return taken;
}

// The WM_KEYDOWN messages count what GetAsyncKeyState's press bit merges, and
// the two consume nothing of each other's.
TEST_F(KeyStateTest, PressesArePostedAsMessagesApartFromThePressBit) {
    EXPECT_EQ(TakeKeyMessages(VK_F12).presses, 0u);
    for (int press = 0; press < 20; ++press) {
        TestKey(VK_F12, KeyAction::Press);
        TestKey(VK_F12, KeyAction::Repeat);
        TestKey(VK_F12, KeyAction::Release);
    }
    const SHORT state = GetAsyncKeyState(VK_F12);
    EXPECT_EQ(state, 1);  // up, and one press for all twenty
    const KeyMessages twenty = TakeKeyMessages(VK_F12);
    EXPECT_EQ(twenty.presses, 20u);
    EXPECT_EQ(twenty.repeats, 20u);
    EXPECT_EQ(twenty.releases, 20u);
    EXPECT_EQ(TakeKeyMessages(VK_F12).presses, 0u);

    TestKey(VK_F12, KeyAction::Press);
    EXPECT_EQ(TakeKeyMessages(VK_F12).presses, 1u);
    // INT16_MIN | 1 is 0x8001: held, with the press still unreported although its message has just
    // been taken.
    EXPECT_EQ(GetAsyncKeyState(VK_F12), static_cast<SHORT>(INT16_MIN | 1));
    TestKey(VK_F12, KeyAction::Release);
    // The release of F12 is still queued here. This call removes it without counting it, because
    // its wParam is another key's.
    EXPECT_EQ(TakeKeyMessages(VK_F2).presses, 0u);
    EXPECT_EQ(TakeKeyMessages(-1).presses, 0u);
    EXPECT_EQ(TakeKeyMessages(256).presses, 0u);
}

// The mouse buttons change the key state alone: no key message.
TEST_F(KeyStateTest, ButtonsPostNoKeyMessages) {
    for (const int button : {VK_LBUTTON, VK_RBUTTON}) {
        TestKey(button, KeyAction::Press);
        TestKey(button, KeyAction::Release);
        const KeyMessages taken = TakeKeyMessages(button);
        EXPECT_EQ(taken.presses + taken.repeats + taken.releases, 0u) << button;
        EXPECT_EQ(GetAsyncKeyState(button), 1) << button;
    }
}

TEST_F(KeyStateTest, KeyEventsReachTheStateThroughTheMessagePumpToo) {
    TestKey(VK_ESCAPE, KeyAction::Press);
    MSG message;
    // Pumps the press in on its own, so that press and release reach the state in two separate
    // pumps.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    TestKey(VK_ESCAPE, KeyAction::Release);
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    // Pumped before the query: not down any more, but the press is remembered.
    const SHORT state = GetAsyncKeyState(VK_ESCAPE);
    EXPECT_FALSE(Held(state));
    EXPECT_TRUE(PressedSinceLastQuery(state));
}

// Pushes a raw SDL event because the left and right keys differ only in their SDL keycode, while
// one virtual key stands for both. SDL copies the event into its queue, so the local may go out of
// scope.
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
        // Only one side comes up. A single down flag cleared by any release would fail the next
        // check.
        PushKey(pair.left, false);
        EXPECT_TRUE(Held(GetAsyncKeyState(pair.virtualKey))) << pair.virtualKey;
        PushKey(pair.right, false);
        EXPECT_EQ(GetAsyncKeyState(pair.virtualKey), 0) << pair.virtualKey;
    }
}

TEST_F(KeyStateTest, UnknownVirtualKeysAnswerZero) {
    // -1 and 256 lie just outside the range 0 to 255; 0x41, the letter A, lies inside it and must
    // answer 0 as well.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    EXPECT_EQ(GetAsyncKeyState(0x41), 0);
}

}  // namespace
