// The message queue: what SDL's events become, in which order, and which calls
// reach the window procedure before they return.

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/platform/platform_fixture.h"

namespace {

// Injects pointer, close, quit, focus and expose events and checks which messages come out, with
// which parameters and in which order. Two records are compared: the list from DrainQueue shows
// what passed through the queue, while RecordingProcedure::received also shows what was sent
// straight to the window procedure. SetUp leaves a shown, valid window with both records empty, so
// whatever a test finds comes from its own steps. The last two tests use PlatformTest directly,
// because they need the window while it is still hidden.
class MessageQueueTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        window = MakeCaptionedWindow(320, 200);
        DrainQueue();  // the paint that showing asks for
        // Must follow the drain: dispatching the paint records it, and showing the window has
        // already recorded its activation.
        RecordingProcedure::received.clear();
    }
    HWND window = nullptr;
};

// Reduces the fetched messages to their identifiers, so one comparison covers both their number
// and their order.
std::vector<UINT> MessagesOf(const std::vector<MSG>& fetched) {
    std::vector<UINT> messages;
    for (const MSG& message : fetched) messages.push_back(message.message);
    return messages;
}

// x fills the low 16 bits and y the high 16, each cut to its lower half: 319 is 0x013F and 199 is
// 0x00C7, giving 0x00C7013F. So -1 becomes 0xFFFF, and 65536 + 4 becomes 4.
TEST_F(MessageQueueTest, PointerPositionIsPackedAsTwoUnsignedHalves) {
    const struct {
        int32_t x, y;
        uintptr_t lParam;
    } cases[] = {
        {0, 0, 0x00000000u},         {5, 7, 0x00070005u},        {319, 199, 0x00C7013Fu},
        {65535, 0, 0x0000FFFFu},     {0, 65535, 0xFFFF0000u},    {65535, 65535, 0xFFFFFFFFu},
        {-1, 3, 0x0003FFFFu},        {65536 + 4, 2, 0x00020004u},
    };
    for (const auto& c : cases) {
        TestMovePointer(window, c.x, c.y);
        const std::vector<MSG> fetched = DrainQueue();
        // An ASSERT, because the lines below index element 0, which an empty result would not
        // have.
        ASSERT_EQ(fetched.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(fetched[0].message, WM_MOUSEMOVE);
        EXPECT_EQ(fetched[0].hwnd, window);
        EXPECT_EQ(static_cast<uintptr_t>(fetched[0].lParam), c.lParam) << c.x << "," << c.y;
        EXPECT_EQ(fetched[0].wParam, 0u);
    }
}

TEST_F(MessageQueueTest, OnlyTheLatestPointerPositionWaits) {
    TestMovePointer(window, 1, 1);
    TestMovePointer(window, 2, 2);
    TestRequestClose(window);
    TestMovePointer(window, 30, 40);
    RecordingProcedure::quitCodeOnDestroy = 0;
    const std::vector<MSG> fetched = DrainQueue();
    // The move keeps its place ahead of the close and takes the last position;
    // the close destroys the window, whose quit then follows.
    ASSERT_EQ(MessagesOf(fetched), (std::vector<UINT>{WM_MOUSEMOVE, WM_CLOSE, WM_QUIT}));
    // The last position, 30 and 40: 40 is 0x28 in the high half, 30 is 0x1E in the low half.
    EXPECT_EQ(static_cast<uintptr_t>(fetched[0].lParam), 0x0028001Eu);
}

TEST_F(MessageQueueTest, PaintWaitsWhileTheWindowIsInvalidAndAfterEverythingElse) {
    RecordingProcedure::validateOnPaint = false;
    // Invalidated before the move is injected, yet the move is expected first: a paint yields to
    // other messages whatever the order in time.
    InvalidateRect(window, nullptr, FALSE);
    TestMovePointer(window, 3, 4);
    MSG message;
    // Without BeginPaint the paint never goes: every fetch finds it again.
    for (UINT expected : {WM_MOUSEMOVE, WM_PAINT, WM_PAINT, WM_PAINT}) {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
        EXPECT_EQ(message.message, expected);
        ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
        EXPECT_EQ(message.message, expected);
        DispatchMessageA(&message);
    }
    // Must be on again before the drain. Otherwise each dispatch would leave the window invalid,
    // and DrainQueue would stop only at its cap of 101 messages.
    RecordingProcedure::validateOnPaint = true;
    EXPECT_EQ(MessagesOf(DrainQueue()), std::vector<UINT>{WM_PAINT});
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, PeekRemovesNothing) {
    TestMovePointer(window, 9, 9);
    MSG first;
    MSG second;
    ASSERT_TRUE(PeekMessageA(&first, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&second, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(first.message, WM_MOUSEMOVE);
    EXPECT_EQ(second.message, WM_MOUSEMOVE);
    EXPECT_EQ(DrainQueue().size(), 1u);
}

TEST_F(MessageQueueTest, ExposureAsksForAPaint) {
    TestExpose(window);
    EXPECT_EQ(MessagesOf(DrainQueue()), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(RecordingProcedure::Count(WM_PAINT), 1);
}

TEST_F(MessageQueueTest, UpdateWindowPaintsBeforeItReturnsAndOnlyWhenNeeded) {
    // SetUp's drain has already validated the window, so this call has nothing to paint.
    UpdateWindow(window);
    EXPECT_EQ(RecordingProcedure::Count(WM_PAINT), 0);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    // No message was fetched or dispatched in between, so this paint can only have reached the
    // procedure from inside UpdateWindow.
    EXPECT_EQ(RecordingProcedure::Count(WM_PAINT), 1);
    // Validated by the procedure's BeginPaint: nothing left to fetch.
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, CloseRequestDestroysTheWindowWhichQuits) {
    // Differs from the fixture's default of 0, so the wParam checked below must have come through
    // PostQuitMessage.
    RecordingProcedure::quitCodeOnDestroy = 7;
    TestRequestClose(window);
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_CLOSE);
    DispatchMessageA(&message);
    // Default handling destroyed the window at once.
    ASSERT_EQ(RecordingProcedure::received.size(), 2u);
    EXPECT_EQ(RecordingProcedure::received[0].message, WM_CLOSE);
    EXPECT_EQ(RecordingProcedure::received[1].message, WM_DESTROY);
    // GetMessageA returns 0 for WM_QUIT, which ends the usual message loop, but it still fills in
    // the message.
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_EQ(message.hwnd, nullptr);
    // The quit belongs to no window, so dispatching it reaches no procedure and gives 0.
    EXPECT_EQ(DispatchMessageA(&message), 0);
    // The window is gone: no calls on it succeed, no messages for it come.
    EXPECT_EQ(InvalidateRect(window, nullptr, FALSE), FALSE);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessageQueueTest, SdlQuitClosesTheWindow) {
    TestRequestQuit();
    // A quit of the whole application takes the same way as a close of the window: the dispatched
    // WM_CLOSE destroys it, and the procedure then posts the quit.
    EXPECT_EQ(MessagesOf(DrainQueue()), (std::vector<UINT>{WM_CLOSE, WM_QUIT}));
    EXPECT_EQ(RecordingProcedure::Count(WM_DESTROY), 1);
}

TEST_F(MessageQueueTest, FocusChangesAreSentNotQueued) {
    TestFocus(window, FocusChange::Lost);
    TestFocus(window, FocusChange::Lost);  // no change, no message
    TestFocus(window, FocusChange::Gained);
    EXPECT_TRUE(DrainQueue().empty());
    // Three focus events give two messages, since the repeated loss is dropped; wParam is 0 for
    // the loss and 1 for the gain.
    ASSERT_EQ(RecordingProcedure::received.size(), 2u);
    EXPECT_EQ(RecordingProcedure::received[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(RecordingProcedure::received[0].wParam, 0u);
    EXPECT_EQ(RecordingProcedure::received[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(RecordingProcedure::received[1].wParam, 1u);
}

TEST_F(MessageQueueTest, GetMessageTakesPostedQuitAfterPostedMessages) {
    TestMovePointer(window, 1, 2);
    MSG message;
    // Brings the move into the queue before the quit is posted, so the test covers a message that
    // was already waiting.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    PostQuitMessage(3);
    EXPECT_EQ(MessagesOf(DrainQueue()), (std::vector<UINT>{WM_MOUSEMOVE, WM_QUIT}));
}

// WaitMessage, with another thread that injects a pointer move after a while:
// true when the wait ended before that event was injected.
bool WaitEndsBeforeAnEvent(HWND window) {
    std::atomic<bool> injected{false};
    std::thread injector([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Set before the move is injected. In the other order the wait could end on the move and
        // still read false, and the result would be wrong.
        injected = true;
        TestMovePointer(window, 1, 1);
    });
    WaitMessage();
    const bool endedBefore = !injected;
    // The thread uses locals by reference, so it must end before they do. Joining also ensures
    // that the move has been injected before the caller drains the queue.
    injector.join();
    return endedBefore;
}

TEST_F(MessageQueueTest, WaitEndsAtOnceOnlyForSomethingNew) {
    const struct {
        const char* name;
        // A plain function pointer, so the setup lambdas cannot capture and get the window as
        // their argument.
        void (*before)(HWND window);
        bool endsAtOnce;
    } cases[] = {
        {"an empty queue", [](HWND) {}, false},
        {"a posted move",
         [](HWND window) {
             TestMovePointer(window, 5, 5);
             MSG message;
             PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
         },
         true},
        {"the quit", [](HWND) { PostQuitMessage(0); }, true},
        {"a paint not reported yet", [](HWND window) { InvalidateRect(window, nullptr, FALSE); },
         true},
        {"a paint a peek has reported",
         [](HWND window) {
             InvalidateRect(window, nullptr, FALSE);
             MSG message;
             PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
         },
         false},
    };
    for (const auto& c : cases) {
        c.before(window);
        EXPECT_EQ(WaitEndsBeforeAnEvent(window), c.endsAtOnce) << c.name;
        // Clears the injected move and whatever the case left, such as a quit or a paint, so the
        // next case starts from an empty queue.
        DrainQueue();
    }
}

// Showing happens before the queue exists for the window: the activation and
// the first paint come from ShowWindow and UpdateWindow themselves.
TEST_F(PlatformTest, ShowWindowActivatesBeforeItReturns) {
    // Created without WS_VISIBLE, so the window stays hidden and its creation must not reach the
    // procedure.
    HWND window = CreateWindowExA(0, TestClassName, "t", WS_POPUP, 0, 0, 100, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << GetLastPlatformError();
    EXPECT_TRUE(RecordingProcedure::received.empty());
    // ShowWindow returns whether the window was visible before: FALSE here, nonzero on the second
    // call.
    EXPECT_EQ(ShowWindow(window, SW_RESTORE), FALSE);
    ASSERT_EQ(RecordingProcedure::received.size(), 1u);
    EXPECT_EQ(RecordingProcedure::received[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(RecordingProcedure::received[0].wParam, 1u);
    UpdateWindow(window);
    EXPECT_EQ(RecordingProcedure::Count(WM_PAINT), 1);
    // A second show: already visible and active, nothing sent.
    EXPECT_NE(ShowWindow(window, SW_RESTORE), FALSE);
    // The activation and the one paint; the second show added nothing.
    EXPECT_EQ(RecordingProcedure::received.size(), 2u);
}

TEST_F(PlatformTest, HiddenWindowsGetNoPaint) {
    HWND window = CreateWindowExA(0, TestClassName, "t", WS_POPUP, 0, 0, 100, 80, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    InvalidateRect(window, nullptr, FALSE);
    MSG message;
    // The window is invalid but hidden, so no paint is offered until it is shown.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    ShowWindow(window, SW_RESTORE);
    EXPECT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, WM_PAINT);
}

}  // namespace
