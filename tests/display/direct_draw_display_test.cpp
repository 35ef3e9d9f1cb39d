// The full-screen display over the layer's DirectDraw.

#include <memory>

#include "display/ddraw/direct_draw_display.h"
#include "tests/display/display_fixture.h"

namespace {

// Written into the pages before a present; a padding byte that no longer holds it was touched.
constexpr uint8_t Untouched = 0xAB;

class DirectDrawDisplayTest : public DisplayTest {
protected:
    // For tests that need a working display; those about a failed setup construct theirs directly.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    std::unique_ptr<DirectDrawDisplay> Make() {
        auto made = std::make_unique<DirectDrawDisplay>(640, 480, TestWindowSettings());
        EXPECT_EQ(made->setupFailure, "");
        return made;
    }

    // Draws the pattern over the whole frame and presents it.
    void PresentPattern(DirectDrawDisplay& display) {
        display.BeginFrame();
        display.DrawImage(0, 0, pattern.data(), 640, 480, 0);
        display.Present();
    }

    // Every byte of both pages, as a test writes it through its own lock.
    static void FillSurface(IDirectDrawSurface* surface, uint8_t value, int32_t* pitch) {
        DDSURFACEDESC description{};
        // DirectDraw tells the structure's version by its size, so this is filled in before Lock.
        description.dwSize = SurfaceDescriptionSize;
        // A failed ASSERT leaves this helper but not the calling test, and the caller's pitch then
        // keeps its old value.
        ASSERT_EQ(surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
        *pitch = description.lPitch;
        // Pitch times height takes in the padding at the end of each row, not just the 640 visible
        // bytes.
        std::fill_n(static_cast<uint8_t*>(description.lpSurface), size_t(description.lPitch) * 480,
                    value);
        surface->Unlock(nullptr);
    }

    const std::vector<uint8_t> pattern = Pattern(640, 480);
};

TEST_F(DirectDrawDisplayTest, SetsUpTheWholeChainOnAScreenSizedWindow) {
    auto display = Make();
    EXPECT_NE(display->window, nullptr);
    EXPECT_NE(display->directDraw, nullptr);
    EXPECT_NE(display->primary, nullptr);
    EXPECT_NE(display->backBuffer, nullptr);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(TestClientSize(display->window, &width, &height));
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    // The primary and its back buffer.
    EXPECT_EQ(TestCounts().liveSurfaces, 2);
    // Destroyed early so that the counts below show what the destructor released.
    display.reset();
    const LayerCounts counts = TestCounts();
    EXPECT_EQ(counts.liveSurfaces, 0);
    EXPECT_EQ(counts.liveDirectDraws, 0);
}

TEST_F(DirectDrawDisplayTest, WidePitchLeavesTheRestOfEachRowAndDoesNotSkew) {
    // Set before Make, because the surfaces get their pitch when setup creates them.
    TestSetBackBufferPitch(1024);
    auto display = Make();
    int32_t pitch = 0;
    FillSurface(display->backBuffer, Untouched, &pitch);
    ASSERT_EQ(pitch, 1024);
    // Both pages are filled, since the flip decides which of them ends up visible.
    FillSurface(display->primary, Untouched, &pitch);
    PresentPattern(*display);

    // The flipped page is the one the frame was written into.
    DDSURFACEDESC description{};
    description.dwSize = SurfaceDescriptionSize;
    ASSERT_EQ(display->primary->Lock(nullptr, &description, DDLOCK_WAIT, nullptr), DD_OK);
    const auto* page = static_cast<const uint8_t*>(description.lpSurface);
    // Mismatches are counted and checked once, so a broken copy gives one failure instead of up to
    // 307200.
    int wrongPicture = 0;
    int touchedPadding = 0;
    for (int32_t y = 0; y < 480; ++y) {
        // Rows lie 1024 bytes apart in the page and 640 in the pattern. A copy that ignored the
        // pitch would put frame row 1 at byte 640, inside the padding of row 0, and both counts
        // would show it.
        const uint8_t* row = page + size_t(y) * 1024;
        for (int32_t x = 0; x < 640; ++x) wrongPicture += row[x] != pattern[size_t(y) * 640 + size_t(x)];
        for (int32_t x = 640; x < 1024; ++x) touchedPadding += row[x] != Untouched;
    }
    display->primary->Unlock(nullptr);
    EXPECT_EQ(wrongPicture, 0);
    EXPECT_EQ(touchedPadding, 0);
    EXPECT_EQ(TestLastFrame().pixels, pattern);
}

TEST_F(DirectDrawDisplayTest, FailedLockDropsExactlyThatFrame) {
    auto display = Make();
    int64_t framesSeen = 0;
    // Counts the frames that reach the screen, apart from the layer's own counters.
    TestOnPresent([&](int64_t) { ++framesSeen; });
    PresentPattern(*display);
    const LayerCounts before = TestCounts();
    // Fails a single lock, so the third present shows that the display recovers by itself.
    TestFailNextLock();
    PresentPattern(*display);
    const LayerCounts dropped = TestCounts();
    EXPECT_EQ(dropped.failedLocks, before.failedLocks + 1);
    // A failed lock is not counted among the locks. Nothing was locked, so there must be no
    // unlock, and no flip either, as that would show a page this frame was never written into.
    EXPECT_EQ(dropped.locks, before.locks);
    EXPECT_EQ(dropped.unlocks, before.unlocks);
    EXPECT_EQ(dropped.flips, before.flips);
    EXPECT_EQ(framesSeen, 1);
    PresentPattern(*display);
    const LayerCounts next = TestCounts();
    EXPECT_EQ(next.locks, before.locks + 1);
    EXPECT_EQ(next.unlocks, before.unlocks + 1);
    EXPECT_EQ(next.flips, before.flips + 1);
    EXPECT_EQ(framesSeen, 2);
}

TEST_F(DirectDrawDisplayTest, LostSurfacesAreRestoredAndTheNextFrameIsComplete) {
    auto display = Make();
    PresentPattern(*display);
    TestLoseSurfaces();
    // Makes sure the surfaces are really lost; otherwise the restore below would have no cause.
    ASSERT_EQ(display->primary->IsLost(), DDERR_SURFACELOST);
    const LayerCounts before = TestCounts();
    PresentPattern(*display);
    const LayerCounts after = TestCounts();
    // One restore brings back both surfaces, and the present that found the loss still flips its
    // own frame.
    EXPECT_EQ(after.restores, before.restores + 1);
    EXPECT_EQ(after.flips, before.flips + 1);
    // Restore leaves its own filler; a complete frame leaves none of it.
    EXPECT_EQ(TestLastFrame().pixels, pattern);
}

TEST_F(DirectDrawDisplayTest, SecondPaletteFreesTheFirst) {
    auto display = Make();
    std::vector<uint8_t> first = DistinctPalette();
    display->SetPalette(first.data());
    EXPECT_EQ(TestPaletteReferences(), std::vector<ULONG>{1});  // held by the primary alone
    // 256 entries of three bytes, all at full intensity, so the palette shown below can be told
    // from the first.
    std::vector<uint8_t> second(768, 255);
    display->SetPalette(second.data());
    // One palette alive after two were set: the first was freed when the second took its place.
    EXPECT_EQ(TestCounts().liveDirectDrawPalettes, 1);
    EXPECT_EQ(TestPaletteReferences(), std::vector<ULONG>{1});
    PresentPattern(*display);
    for (uint8_t intensity : TestLastFrame().palette) ASSERT_EQ(intensity, 255);
    display.reset();
    EXPECT_EQ(TestCounts().liveDirectDrawPalettes, 0);
}

TEST_F(DirectDrawDisplayTest, PaletteBytesReachTheScreenUnchanged) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    PresentPattern(*display);
    const ShownFrame& shown = TestLastFrame();
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), shown.palette.begin()));
    // Entry 255 is red 255, green 0, blue 253: 255 is full intensity on the screen.
    int32_t width = 0;
    int32_t height = 0;
    display->BeginFrame();
    // These are palette indexes, not intensities: the whole frame shows entry 255.
    const std::vector<uint8_t> red(640 * 480, 255);
    display->DrawImage(0, 0, red.data(), 640, 480, 0);
    display->Present();
    const std::vector<uint32_t> screen = TestReadWindowPixels(display->window, &width, &height);
    ASSERT_FALSE(screen.empty());
    // The centre pixel lies within the picture even if the window has bars around it. 0xFFFF00FD
    // reads as alpha 255, red 255, green 0 and blue 253, the entry's three bytes in order.
    EXPECT_EQ(screen[size_t(height / 2) * size_t(width) + size_t(width / 2)], 0xFFFF00FDu);
}

// The copy is the visible page without its pitch's padding, not the back
// buffer; none before the first flip; a reason while the page is lost.
TEST_F(DirectDrawDisplayTest, CopyOfTheShownFrameIsTheVisiblePage) {
    // Wider than the frame, so padding left in the copy would spoil the comparison.
    TestSetBackBufferPitch(1024);
    auto display = Make();
    FrameCopy copy;
    // Must come back empty: a false return without a reason means that no frame has been shown
    // yet, which is not an error.
    std::string why = "stale";
    EXPECT_FALSE(display->CopyShownFrame(&copy, &why));
    EXPECT_EQ(why, "");
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    PresentPattern(*display);
    // 480 x 640 and 640 x 480 both hold 307200 bytes. After two different frames the back buffer
    // holds the first and the visible page the second, so a copy of the wrong page would show.
    const std::vector<uint8_t> second = Pattern(480, 640);  // another picture, same size
    display->BeginFrame();
    display->DrawImage(0, 0, second.data(), 640, 480, 0);
    display->Present();
    ExpectCopyIsShownFrame(*display);
    ASSERT_TRUE(display->CopyShownFrame(&copy, &why));
    EXPECT_EQ(copy.pixels, second);
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), copy.palette));
    TestLoseSurfaces();
    EXPECT_FALSE(display->CopyShownFrame(&copy, &why));
    // The reason names the call and DirectDraw's code.
    EXPECT_EQ(why.rfind("Lock failed with DD", 0), 0u) << why;
}

// An overlay's frame and palette are what the screen shows; the scene's
// palette, set meanwhile, waits until the overlay lets the frame be.
TEST_F(DirectDrawDisplayTest, OverlayFrameAndPaletteReplaceTheComposedOnes) {
    auto display = Make();
    const std::vector<uint8_t> scene = DistinctPalette();
    display->SetPalette(scene.data());
    FillOverlay overlay;
    // The display gets a plain pointer to an object on this test's stack and does not own it.
    display->overlay = &overlay;
    overlay.fill = 7;
    overlay.intensity = 40;
    PresentPattern(*display);
    EXPECT_EQ(TestLastFrame().pixels, std::vector<uint8_t>(640 * 480, 7));
    for (uint8_t intensity : TestLastFrame().palette) ASSERT_EQ(intensity, 40);
    ExpectCopyIsShownFrame(*display);
    // Same buffer, new colours: they reach the screen too.
    overlay.intensity = 90;
    PresentPattern(*display);
    for (uint8_t intensity : TestLastFrame().palette) ASSERT_EQ(intensity, 90);
    const std::vector<uint8_t> newScene(768, 200);
    display->SetPalette(newScene.data());
    // Checked without a present in between: setting the scene's palette alone must not recolour
    // the overlay's frame.
    for (uint8_t intensity : TestLastFrame().palette) ASSERT_EQ(intensity, 90);
    // A negative fill makes the overlay leave the frame alone, so the next present shows the
    // composed pattern in the palette that was waiting, 200 throughout.
    overlay.fill = -1;
    PresentPattern(*display);
    EXPECT_EQ(TestLastFrame().pixels, pattern);
    for (uint8_t intensity : TestLastFrame().palette) ASSERT_EQ(intensity, 200);
    ExpectCopyIsShownFrame(*display);
}

TEST_F(DirectDrawDisplayTest, PaintShowsNothingNew) {
    auto display = Make();
    paintedDisplay = display.get();
    PresentPattern(*display);
    const LayerCounts before = TestCounts();
    display->Paint();
    // The window is never validated: each fetch finds the paint again.
    MSG message;
    for (int pass = 0; pass < 3; ++pass) {
        // Peeking first keeps the test from hanging: GetMessageA would wait for ever if no paint
        // were pending.
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
        ASSERT_EQ(message.message, WM_PAINT);
        GetMessageA(&message, nullptr, 0, 0);
        DispatchMessageA(&message);
    }
    // Neither the direct call nor the three dispatched paints may flip or copy a frame.
    EXPECT_EQ(TestCounts().flips, before.flips);
    EXPECT_EQ(TestCounts().bitmapCopies, before.bitmapCopies);
}

// A setup that stops half-way releases what it obtained and nothing else.
TEST_F(DirectDrawDisplayTest, FailedSetupReleasesOnlyWhatItObtained) {
    // Keeps the screen for the whole test, which is what makes the second display's setup fail.
    auto holder = Make();
    auto refused = std::make_unique<DirectDrawDisplay>(640, 480, TestWindowSettings("second"));
    // The screen is held already; the line names the call and its code.
    EXPECT_EQ(refused->setupFailure.rfind("SetCooperativeLevel failed with DDERR_GENERIC (0x80004005): ", 0),
              0u)
        << refused->setupFailure;
    // Setup stopped after the DirectDraw object was made and before any surface, so the second
    // display has one thing to release.
    EXPECT_NE(refused->directDraw, nullptr);
    EXPECT_EQ(refused->primary, nullptr);
    EXPECT_EQ(TestCounts().liveDirectDraws, 2);
    refused.reset();
    // What remains is the holder's: one DirectDraw object and two surfaces, still able to present.
    EXPECT_EQ(TestCounts().liveDirectDraws, 1);
    EXPECT_EQ(TestCounts().liveSurfaces, 2);
    PresentPattern(*holder);
    EXPECT_EQ(TestLastFrame().pixels, pattern);
}

TEST_F(DirectDrawDisplayTest, MissingWindowClassStopsBeforeDirectDraw) {
    // Takes away the registered window class, so creating the window fails and the reason names
    // the class.
    TestResetPlatform();
    auto display = std::make_unique<DirectDrawDisplay>(640, 480, TestWindowSettings());
    EXPECT_NE(display->setupFailure.find(TestWindowClass), std::string::npos) << display->setupFailure;
    EXPECT_EQ(display->window, nullptr);
    EXPECT_EQ(display->directDraw, nullptr);
    EXPECT_EQ(TestCounts().liveDirectDraws, 0);
}

}  // namespace
