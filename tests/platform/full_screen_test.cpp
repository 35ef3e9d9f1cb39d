// Exclusive full-screen mode: the frame scaled to the screen with its aspect
// kept, and pointer positions mapped back to frame pixels.

#include <SDL.h>

#include "platform/ddraw.h"
#include "platform/core/letterbox.h"
#include "tests/platform/platform_fixture.h"

namespace {

TEST(FitFrameTest, KeepsTheAspectWithCentredBars) {
    const struct {
        int32_t outputWidth, outputHeight;
        FrameRectangle expected;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},      // 1:1
        {1024, 768, {0, 0, 1024, 768}},    // same aspect, no bars
        {1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
        {1280, 1024, {0, 32, 1280, 960}},  // bars above and below
        {641, 480, {0, 0, 640, 480}},      // one spare column: no room to centre it
        {320, 240, {0, 0, 320, 240}},      // smaller than the frame
        {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const FrameRectangle shown = FitFrame(c.outputWidth, c.outputHeight, 640, 480);
        EXPECT_EQ(shown.x, c.expected.x) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.y, c.expected.y) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.w, c.expected.w) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.h, c.expected.h) << c.outputWidth << "x" << c.outputHeight;
    }
}

// --integer: the largest whole multiple of 640 x 480, centred; below 1:1 the
// aspect's rectangle still.
TEST(FitFrameTest, WholeFactorTakesTheLargestMultipleThatFits) {
    const struct {
        int32_t outputWidth, outputHeight;
        FrameRectangle expected;
    } cases[] = {
        {1920, 1080, {320, 60, 1280, 960}},  // not 1440 x 1080
        {1280, 960, {0, 0, 1280, 960}},      // exactly twice
        {1279, 960, {319, 240, 640, 480}},   // one column short of twice
        {2560, 1440, {320, 0, 1920, 1440}},
        {1024, 768, {192, 144, 640, 480}},
        {640, 480, {0, 0, 640, 480}},
        {320, 240, {0, 0, 320, 240}},  // smaller than the frame: scaled down
        {0, 480, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const FrameRectangle shown =
            FitFrame(c.outputWidth, c.outputHeight, 640, 480, FrameFit::WholeFactor);
        EXPECT_EQ(shown.x, c.expected.x) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.y, c.expected.y) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.w, c.expected.w) << c.outputWidth << "x" << c.outputHeight;
        EXPECT_EQ(shown.h, c.expected.h) << c.outputWidth << "x" << c.outputHeight;
    }
}

// The window of 480 x 272 with a frame of 8 x 32 on common work areas.
TEST(LargestFittingScaleTest, TakesTheLargestWholeScaleWhoseWindowFits) {
    const struct {
        int32_t areaWidth, areaHeight;
        int32_t most;
        int32_t expected;
    } cases[] = {
        {1920, 1040, 8, 3},  // 1448 x 848 fits; 1928 wide does not
        {1928, 1120, 8, 4},  // exactly 4 x 480 + 8 by 4 x 272 + 32
        {1927, 1120, 8, 3},  // one column short
        {1928, 1119, 8, 3},  // one row short
        {3840, 2160, 8, 7},  // 8 x 272 + 32 = 2208 is too tall
        {7680, 4320, 8, 8},  // at most 8
        {7680, 4320, 2, 2},
        {400, 200, 8, 1},  // smaller than the window: 1 still
        {0, 0, 8, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LargestFittingScale(c.areaWidth, c.areaHeight, 480, 272, 8, 32, c.most),
                  c.expected)
            << c.areaWidth << "x" << c.areaHeight << " at most " << c.most;
    }
}

TEST(OutputToFrameTest, MapsScaledPointsBackAndClampsTheBars) {
    const FrameRectangle wide = FitFrame(1920, 1080, 640, 480);
    const struct {
        FrameRectangle shown;
        int32_t x, y;
        int32_t frameX, frameY;
    } cases[] = {
        {{0, 0, 640, 480}, 0, 0, 0, 0},
        {{0, 0, 640, 480}, 639, 479, 639, 479},
        {{0, 0, 640, 480}, 123, 456, 123, 456},  // 1:1 is the identity
        {wide, 240, 0, 0, 0},                     // the frame's top-left corner
        {wide, 1679, 1079, 639, 479},             // its bottom-right corner
        {wide, 0, 500, 0, 222},                   // left bar: clamps to column 0
        {wide, 1919, 500, 639, 222},              // right bar: clamps to the last column
        {wide, 960, 540, 320, 240},               // the centre
        {{0, 32, 1280, 960}, 5, 0, 2, 0},         // top bar
        {{0, 32, 1280, 960}, 5, 1023, 2, 479},    // bottom bar
        {{0, 0, 640, 480}, 5000, -7, 639, 0},     // outside the output altogether
    };
    for (const auto& c : cases) {
        int32_t frameX = -1;
        int32_t frameY = -1;
        OutputToFrame(c.shown, 640, 480, c.x, c.y, &frameX, &frameY);
        EXPECT_EQ(frameX, c.frameX) << c.x << "," << c.y;
        EXPECT_EQ(frameY, c.frameY) << c.x << "," << c.y;
    }
}

// A DirectDraw chain on a screen-sized popup window, as the full-screen display
// sets it up, with a test pattern in the visible page.
class FullScreenTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        screenWidth = GetSystemMetrics(SM_CXSCREEN);
        screenHeight = GetSystemMetrics(SM_CYSCREEN);
        window = CreateWindowExA(0, TestClassName, "t", WS_POPUP, 0, 0, screenWidth, screenHeight,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr) << GetLastPlatformError();
        ShowWindow(window, SW_RESTORE);
        ASSERT_EQ(DirectDrawCreate(nullptr, &directDraw, nullptr), DD_OK);
        ASSERT_EQ(directDraw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN),
                  DD_OK)
            << GetLastPlatformError();
        ASSERT_EQ(directDraw->SetDisplayMode(640, 480, 8), DD_OK) << GetLastPlatformError();
        DDSURFACEDESC description{};
        description.dwSize = SurfaceDescriptionSize;
        description.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        description.dwBackBufferCount = 1;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        ASSERT_EQ(directDraw->CreateSurface(&description, &primary, nullptr), DD_OK)
            << GetLastPlatformError();
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &backBuffer), DD_OK);

        // Palette entry i is a colour that tells i apart.
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) {
            entries[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i),
                                      static_cast<BYTE>(i * 7), 0};
        }
        IDirectDrawPalette* palette = nullptr;
        ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr), DD_OK);
        primary->SetPalette(palette);
        palette->Release();
    }
    void TearDown() override {
        if (primary) primary->Release();
        if (directDraw) directDraw->Release();
        PlatformTest::TearDown();
    }

    // Writes index(x, y) into the back buffer and flips it to the screen.
    template <typename Index>
    void FlipPattern(Index index) {
        DDSURFACEDESC description{};
        description.dwSize = SurfaceDescriptionSize;
        ASSERT_EQ(backBuffer->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr),
                  DD_OK);
        auto* rows = static_cast<uint8_t*>(description.lpSurface);
        for (int32_t y = 0; y < 480; ++y) {
            for (int32_t x = 0; x < 640; ++x) rows[y * description.lPitch + x] = index(x, y);
        }
        backBuffer->Unlock(nullptr);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }

    // The position word of the one mouse move among the waiting messages.
    static uintptr_t PointerPositionFetched() {
        const std::vector<MSG> fetched = DrainQueue();
        std::vector<uintptr_t> positions;
        for (const MSG& message : fetched) {
            if (message.message == WM_MOUSEMOVE) positions.push_back(uintptr_t(message.lParam));
        }
        EXPECT_EQ(positions.size(), 1u);
        return positions.empty() ? ~uintptr_t{0} : positions.back();
    }

    static uint32_t Colour(int i) {
        return 0xFF000000u | uint32_t(i & 0xFF) << 16 | uint32_t((255 - i) & 0xFF) << 8 |
               uint32_t((i * 7) & 0xFF);
    }

    int screenWidth = 0;
    int screenHeight = 0;
    HWND window = nullptr;
    IDirectDraw* directDraw = nullptr;
    IDirectDrawSurface* primary = nullptr;
    IDirectDrawSurface* backBuffer = nullptr;
};

// The pointer lands on the frame pixel that the screen shows under it: every
// screen pixel shows the colour of the frame pixel OutputToFrame names.
TEST_F(FullScreenTest, ScreenShowsTheFramePixelThePointerMapsTo) {
    FlipPattern([](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 3 + y * 5) & 0xFF); });
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> screen = TestReadWindowPixels(window, &width, &height);
    ASSERT_EQ(width, screenWidth);
    ASSERT_EQ(height, screenHeight);
    const FrameRectangle shown = FitFrame(width, height, 640, 480);
    int mismatches = 0;
    for (int32_t y = shown.y; y < shown.y + shown.h; ++y) {
        for (int32_t x = shown.x; x < shown.x + shown.w; ++x) {
            int32_t frameX = 0;
            int32_t frameY = 0;
            OutputToFrame(shown, 640, 480, x, y, &frameX, &frameY);
            const uint32_t expected = Colour((frameX * 3 + frameY * 5) & 0xFF);
            if (screen[size_t(y) * size_t(width) + size_t(x)] != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "screen " << x << "," << y << " frame " << frameX << ","
                              << frameY;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Worked out by hand for the dummy driver's 1024 x 768 screen: the frame fills
// it at 1.6 screen pixels per frame pixel, and screen pixel s shows frame
// pixel floor((2s + 1) / 3.2), the one under its centre.
TEST_F(FullScreenTest, PointerReachesTheWindowProcedureInFramePixels) {
    ASSERT_EQ(screenWidth, 1024);
    ASSERT_EQ(screenHeight, 768);
    const struct {
        int32_t x, y;
        uint32_t frameX, frameY;
    } points[] = {
        {0, 0, 0, 0},          {1, 1, 0, 0},          {2, 2, 1, 1},
        {8, 3, 5, 2},          {480, 320, 300, 200},  {479, 319, 299, 199},
        {512, 384, 320, 240},  {800, 600, 500, 375},  {1023, 767, 639, 479},
    };
    for (const auto& point : points) {
        TestMovePointer(window, point.x, point.y);
        EXPECT_EQ(PointerPositionFetched(), uintptr_t{point.frameY} << 16 | point.frameX)
            << point.x << "," << point.y;
    }
}

// --integer on the dummy driver's 1024 x 768 screen: the frame at 1:1 in the
// middle, (192, 144) to (831, 623), black around it, and the pointer mapped
// through the same rectangle.
TEST_F(FullScreenTest, WholeFactorShowsTheFrameCentredAtOneToOneAndMapsThePointerAlike) {
    LayerSettings settings;
    settings.frameFit = FrameFit::WholeFactor;
    ApplyLayerSettings(settings);
    FlipPattern([](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 3 + y * 5) & 0xFF); });
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> screen = TestReadWindowPixels(window, &width, &height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    int mismatches = 0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool inside = x >= 192 && x < 832 && y >= 144 && y < 624;
            const uint32_t expected =
                inside ? Colour(((x - 192) * 3 + (y - 144) * 5) & 0xFF) : 0xFF000000u;
            if (screen[size_t(y) * size_t(width) + size_t(x)] != expected && ++mismatches <= 5) {
                ADD_FAILURE() << "screen " << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    const struct {
        int32_t x, y;
        uint32_t frameX, frameY;
    } points[] = {{192, 144, 0, 0}, {492, 344, 300, 200}, {831, 623, 639, 479},
                  {10, 10, 0, 0},   {1000, 700, 639, 479}};
    for (const auto& point : points) {
        TestMovePointer(window, point.x, point.y);
        EXPECT_EQ(PointerPositionFetched(), uintptr_t{point.frameY} << 16 | point.frameX)
            << point.x << "," << point.y;
    }
}

TEST_F(FullScreenTest, FramesAreRecordedOnlyWhileATestAsks) {
    TestRecordFrames(FrameRecording::Off);
    FlipPattern([](int32_t, int32_t) { return uint8_t{7}; });
    EXPECT_EQ(TestLastFrame().width, 0);
    EXPECT_TRUE(TestLastFrame().pixels.empty());
    TestRecordFrames(FrameRecording::On);
    FlipPattern([](int32_t, int32_t) { return uint8_t{7}; });
    EXPECT_EQ(TestLastFrame().width, 640);
    EXPECT_EQ(TestLastFrame().pixels, std::vector<uint8_t>(640 * 480, 7));
}

TEST_F(FullScreenTest, NewPaletteRecoloursThePictureAlreadyShown) {
    FlipPattern([](int32_t, int32_t) { return uint8_t{9}; });
    PALETTEENTRY entries[256] = {};
    entries[9] = PALETTEENTRY{255, 255, 255, 0};
    IDirectDrawPalette* white = nullptr;
    ASSERT_EQ(directDraw->CreatePalette(DDPCAPS_8BIT, entries, &white, nullptr), DD_OK);
    primary->SetPalette(white);
    white->Release();
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> screen = TestReadWindowPixels(window, &width, &height);
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(screen[size_t(height / 2) * size_t(width) + size_t(width / 2)], 0xFFFFFFFFu);
    EXPECT_EQ(TestLastFrame().palette[27], 255);
}

TEST_F(FullScreenTest, ReleasingDirectDrawGivesTheScreenBack) {
    primary->Release();
    primary = nullptr;
    EXPECT_EQ(TestCounts().liveSurfaces, 0);
    EXPECT_EQ(TestCounts().liveDirectDrawPalettes, 0);
    directDraw->Release();
    directDraw = nullptr;
    EXPECT_EQ(TestCounts().liveDirectDraws, 0);
    // Out of exclusive mode: positions are the window's own pixels again.
    TestMovePointer(window, screenWidth - 1, 3);
    EXPECT_EQ(PointerPositionFetched(), (uintptr_t{3} << 16) | uintptr_t(screenWidth - 1));
    // Another object can take the screen now.
    IDirectDraw* next = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &next, nullptr), DD_OK);
    EXPECT_EQ(next->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    next->Release();
}

TEST_F(FullScreenTest, OneObjectHoldsTheScreenAtATime) {
    IDirectDraw* second = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &second, nullptr), DD_OK);
    EXPECT_NE(second->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_NE(second->SetDisplayMode(640, 480, 8), DD_OK);
    second->Release();
    EXPECT_NE(directDraw->SetDisplayMode(640, 480, 16), DD_OK);
}

TEST_F(FullScreenTest, FocusLossTakesTheSurfacesAway) {
    EXPECT_EQ(primary->IsLost(), DD_OK);
    TestFocus(window, FocusChange::Lost);
    DrainQueue();
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC description{};
    description.dwSize = SurfaceDescriptionSize;
    EXPECT_EQ(backBuffer->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr),
              DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Restore(), DD_OK);
    EXPECT_EQ(primary->IsLost(), DD_OK);
}

TEST_F(FullScreenTest, LockChecksTheDescriptionsVersionTag) {
    DDSURFACEDESC description{};
    description.dwSize = sizeof(DDSURFACEDESC);
    static_assert(sizeof(DDSURFACEDESC) != SurfaceDescriptionSize, "the tag is not our size");
    EXPECT_NE(backBuffer->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    description.dwSize = SurfaceDescriptionSize;
    ASSERT_EQ(backBuffer->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(description.lPitch, 640);
    EXPECT_NE(description.lpSurface, nullptr);
    EXPECT_NE(backBuffer->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_NE(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // not while locked
    EXPECT_EQ(backBuffer->Unlock(nullptr), DD_OK);
    EXPECT_NE(backBuffer->Unlock(nullptr), DD_OK);
}

}  // namespace
