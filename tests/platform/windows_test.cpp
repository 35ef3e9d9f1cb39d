// Making windows: sizes, styles and the reasons for failing.

#include <cstdlib>
#include <string>

#include "tests/platform/platform_fixture.h"

namespace {

// Exercises window creation, class registration, stock objects and logical palettes through
// Win32-style calls, checking both return values and, for some failures, the text kept by
// GetLastPlatformError. The tests use TestClassName without registering it first, so it must
// already be registered when a test body starts. The one exception resets the platform and
// registers the class again under a video driver that cannot load. Sizes are read back with
// TestClientSize, so they describe the drawable area and not the frame around it.
TEST_F(PlatformTest, CaptionedWindowHasExactlyTheClientAreaItWasSizedFor) {
    for (const auto& size : {std::pair<int, int>{480, 272}, {484, 272}, {1, 1}, {640, 480}}) {
        RECT outer{0, 0, size.first, size.second};
        ASSERT_NE(AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0), FALSE);
        // The frame and caption make the outer rectangle larger on every side.
        EXPECT_LT(outer.left, 0);
        EXPECT_LT(outer.top, 0);
        EXPECT_GT(outer.right, size.first);
        EXPECT_GT(outer.bottom, size.second);
        // The position is left to the system, but the size is the difference of the adjusted
        // edges. If 480 x 272 became {-3, -22, 483, 275}, the window would be made 486 x 297. The
        // extra system menu and minimize box styles were not given to AdjustWindowRectEx, so they
        // must not change the frame's thickness.
        HWND window = CreateWindowExA(0, TestClassName, "t", WS_CAPTION | WS_SYSMENU |
                                      WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                                      outer.right - outer.left, outer.bottom - outer.top, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << GetLastPlatformError();
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(TestClientSize(window, &width, &height));
        EXPECT_EQ(width, size.first);
        EXPECT_EQ(height, size.second);
    }
}

TEST_F(PlatformTest, PopupWindowTakesTheRectangleAsItStands) {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(screenWidth, 0) << GetLastPlatformError();
    ASSERT_GT(screenHeight, 0);
    // A popup has no frame or caption, so the size passed here is already the client size and
    // needs no adjusting.
    HWND window = CreateWindowExA(0, TestClassName, "t", WS_POPUP, 0, 0, screenWidth,
                                  screenHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr) << GetLastPlatformError();
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(TestClientSize(window, &width, &height));
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
}

TEST_F(PlatformTest, UnknownClassIsRefusedWithItsName) {
    EXPECT_EQ(CreateWindowExA(0, "noSuchClass", "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_NE(std::string(GetLastPlatformError()).find("noSuchClass"), std::string::npos);
}

TEST_F(PlatformTest, ClassIsRegisteredOnce) {
    WNDCLASSA again{};
    again.lpfnWndProc = RecordingProcedure::Procedure;
    again.lpszClassName = TestClassName;
    // A duplicate name is refused with a zero atom, even though the procedure is valid.
    EXPECT_EQ(RegisterClassA(&again), 0);
    WNDCLASSA nameless{};
    nameless.lpfnWndProc = RecordingProcedure::Procedure;
    // The class name stays null from the zero initialization, so the missing name is the reason
    // for this refusal.
    EXPECT_EQ(RegisterClassA(&nameless), 0);
}

TEST_F(PlatformTest, WithoutVideoTheWindowFailsWithSdlsReason) {
    // The reset must drop the registered class too, or registering TestClassName below would be
    // refused as a duplicate.
    TestResetPlatform();
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "noSuchDriver", 1);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure::Procedure;
    windowClass.lpszClassName = TestClassName;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 0);
    HWND window = CreateWindowExA(0, TestClassName, "t", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    // The text is copied at once, so the DirectDrawCreate call below cannot replace the window's
    // reason.
    const std::string reason = GetLastPlatformError();
    // Starting from a non-null pointer proves that the failing call itself writes null.
    IDirectDraw* directDraw = reinterpret_cast<IDirectDraw*>(1);
    const HRESULT created = DirectDrawCreate(nullptr, &directDraw, nullptr);
    // The pointer still tells an unset variable from an empty one, which the saved string alone
    // cannot.
    if (before) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
    EXPECT_EQ(window, nullptr);
    EXPECT_NE(reason.find("noSuchDriver"), std::string::npos) << reason;
    EXPECT_NE(created, DD_OK);
    EXPECT_EQ(directDraw, nullptr);
}

TEST_F(PlatformTest, StockObjectsAndResourcesAreThereAndStay) {
    HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
    ASSERT_NE(brush, nullptr);
    EXPECT_NE(static_cast<HBRUSH>(brush), nullptr);
    // Deleting a stock object reports success but must leave it usable: the next call has to
    // return the same handle.
    EXPECT_NE(DeleteObject(brush), FALSE);
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
    EXPECT_NE(LoadIconA(nullptr, IDI_EXCLAMATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    // An arrow is a cursor identifier, so asking for it as an icon gives null.
    EXPECT_EQ(LoadIconA(nullptr, IDC_ARROW), nullptr);
}

TEST_F(PlatformTest, LogicalPalettesAreCountedAndFreedOnce) {
    LOGPALETTE record{};
    record.palVersion = 0x300;
    record.palNumEntries = 256;
    // Only the last entry is filled, so a copy that stopped short of 256 entries would show up in
    // entries[255].
    record.palPalEntry[255] = PALETTEENTRY{1, 2, 3, 0};
    HPALETTE palette = CreatePalette(&record);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 1);
    const std::vector<PALETTEENTRY> entries = TestLogicalPaletteEntries(palette);
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[255].peBlue, 3);
    EXPECT_NE(DeleteObject(palette), FALSE);
    // A second delete of the same handle must fail and leave the live count at 0, not take it to
    // -1.
    EXPECT_EQ(DeleteObject(palette), FALSE);
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 0);
    record.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(&record), nullptr);
    // The accepted version is put back so that the zero entry count alone causes the next refusal.
    record.palVersion = 0x300;
    record.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&record), nullptr);
}

}  // namespace
