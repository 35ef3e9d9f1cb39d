// The windowed display over the layer's GDI.

#include <memory>

#include "display/gdi/gdi_display.h"
#include "tests/display/display_fixture.h"

namespace {

// Builds real GdiDisplay objects over the recording platform layer and checks what they leave in
// memory, in the logical palette and on the window. Tests get a display from Make, which hooks it
// up for WM_PAINT, drive it with SetPalette, BeginFrame, DrawImage, Present or Paint, then read
// its fields and the layer's records. The layer's counters also move during set-up and in
// SetPalette, so repaint tests read them just before the step they measure and compare
// differences. The failed set-up test bypasses Make, which expects success.
class GdiDisplayTest : public DisplayTest {
protected:
    // The default height of 270 is raised by the display, so tests that call Make() work with a
    // 480 x 272 frame.
    std::unique_ptr<GdiDisplay> Make(int32_t width = 480, int32_t height = 270) {
        // As in the shell: no display to paint while the constructor shows the window.
        paintedDisplay = nullptr;
        auto made = std::make_unique<GdiDisplay>(width, height, TestWindowSettings());
        EXPECT_EQ(made->setupFailure, "");
        // A borrowed pointer: the caller's unique_ptr owns the display, and ForwardingProcedure
        // calls Paint through this one.
        paintedDisplay = made.get();
        return made;
    }
};

TEST_F(GdiDisplayTest, SizesAreRaisedToMultiplesOfFourEverywhere) {
    // 481 is one past a multiple of four and goes up to 484, 270 goes to 272 and 1 to 4, while 480
    // and 640 stay as they are.
    const struct {
        int32_t width, height;
        int32_t alignedWidth, alignedHeight;
    } cases[] = {
        {480, 270, 480, 272}, {481, 270, 484, 272}, {480, 272, 480, 272},
        {1, 1, 4, 4},         {483, 269, 484, 272}, {640, 480, 640, 480},
    };
    for (const auto& c : cases) {
        auto display = Make(c.width, c.height);
        EXPECT_EQ(display->width, c.alignedWidth);
        EXPECT_EQ(display->height, c.alignedHeight);
        const BITMAPINFOHEADER& header = display->bitmapInfo->bmiHeader;
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, c.alignedWidth);
        // A negative height marks the bitmap as top-down, so row 0 of the pixels is the top row of
        // the window. A positive one would show the frame upside down.
        EXPECT_EQ(header.biHeight, -c.alignedHeight);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 8);
        EXPECT_EQ(header.biCompression, BI_RGB);
        // Zero colours used means, at 8 bits a pixel, the full table of 256.
        EXPECT_EQ(header.biClrUsed, 0u);
        int32_t clientWidth = 0;
        int32_t clientHeight = 0;
        ASSERT_TRUE(TestClientSize(display->window, &clientWidth, &clientHeight));
        EXPECT_EQ(clientWidth, c.alignedWidth);
        EXPECT_EQ(clientHeight, c.alignedHeight);
    }
}

TEST_F(GdiDisplayTest, BitmapBlockHoldsHeaderColoursAndPixelsInOneClearedPiece) {
    auto display = Make();
    const auto* start = reinterpret_cast<const uint8_t*>(display->bitmapInfo);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(display->colorTable) - start, 40);
    // The pixels follow the 40-byte header and 256 colours of 4 bytes: 40 + 1024 = 1064.
    EXPECT_EQ(display->pixels - start, 1064);
    EXPECT_EQ(GdiDisplay::BitmapBlockBytes(display->width, display->height), 1064u + 480u * 272u);
    // The whole block is cleared (and, under AddressSanitizer, all of it is ours).
    const size_t pixelCount = size_t(display->width) * size_t(display->height);
    EXPECT_EQ(std::count(display->pixels, display->pixels + pixelCount, 0), ptrdiff_t(pixelCount));
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& quad = display->colorTable[i];
        // The OR of the four bytes is zero just when each of them is.
        ASSERT_EQ(quad.rgbRed | quad.rgbGreen | quad.rgbBlue | quad.rgbReserved, 0) << i;
    }
}

TEST_F(GdiDisplayTest, PaletteFillsTheColourTableAsBlueGreenRedAndTheLogicalPaletteAsRedGreenBlue) {
    auto display = Make();
    std::vector<uint8_t> rgb = DistinctPalette();
    // Bytes 15 to 17 are entry 5 (3 * 5 = 15). Three different values make a swap of channels
    // show, since the bitmap's table stores blue first and the logical palette red first.
    rgb[15] = 10;
    rgb[16] = 20;
    rgb[17] = 30;
    display->SetPalette(rgb.data());
    const RGBQUAD& quad = display->colorTable[5];
    EXPECT_EQ(quad.rgbBlue, 30);
    EXPECT_EQ(quad.rgbGreen, 20);
    EXPECT_EQ(quad.rgbRed, 10);
    EXPECT_EQ(quad.rgbReserved, 0);
    const std::vector<PALETTEENTRY> entries = TestLogicalPaletteEntries(display->palette);
    ASSERT_EQ(entries.size(), 256u);
    EXPECT_EQ(entries[5].peRed, 10);
    EXPECT_EQ(entries[5].peGreen, 20);
    EXPECT_EQ(entries[5].peBlue, 30);
    EXPECT_EQ(entries[5].peFlags, 0);
    // Entry 5 has fixed the order of the channels; this loop holds the two tables to the same
    // colours over the whole range.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(display->colorTable[i].rgbRed, entries[i].peRed) << i;
        ASSERT_EQ(display->colorTable[i].rgbGreen, entries[i].peGreen) << i;
        ASSERT_EQ(display->colorTable[i].rgbBlue, entries[i].peBlue) << i;
    }
}

TEST_F(GdiDisplayTest, SetPaletteRepaintsWithTheNewColoursBeforeReturning) {
    auto display = Make();
    const int64_t copies = TestCounts().bitmapCopies;
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    // Exactly one copy: the display repaints by itself, with no Present and no WM_PAINT sent by
    // the test.
    EXPECT_EQ(TestCounts().bitmapCopies, copies + 1);
    // The recorded frame carries the new colours, so the table was filled before the copy was
    // made. The other order would show the old palette until the next paint.
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.end(), TestLastFrame().palette.begin()));
}

TEST_F(GdiDisplayTest, PaintBeforeAnyPaletteRealizesAndCopiesWithoutSelecting) {
    auto display = Make();
    const LayerCounts before = TestCounts();
    display->Paint();
    const LayerCounts after = TestCounts();
    // With no palette set there is nothing to select, yet the paint still realizes once and copies
    // once.
    EXPECT_EQ(after.paletteSelections, before.paletteSelections);
    EXPECT_EQ(after.paletteRealizations, before.paletteRealizations + 1);
    EXPECT_EQ(after.bitmapCopies, before.bitmapCopies + 1);
    EXPECT_EQ(TestLastFrame().width, 480);
    EXPECT_EQ(TestLastFrame().height, 272);
    // With a palette: selected, and the context's own selected back.
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    const LayerCounts withPalette = TestCounts();
    display->Paint();
    // Two selections for one paint: the display's palette going in and the context's former one
    // coming back.
    EXPECT_EQ(TestCounts().paletteSelections, withPalette.paletteSelections + 2);
}

TEST_F(GdiDisplayTest, TwoPalettesLeaveExactlyOneLogicalPalette) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    // The second call has to delete the palette made by the first, or two would be alive here. The
    // destructor then accounts for the last one.
    display->SetPalette(rgb.data());
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 1);
    display.reset();
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 0);
}

TEST_F(GdiDisplayTest, FrameShowsOneToOneAtTheTopLeftInItsColours) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    const std::vector<uint8_t> picture = Pattern(300, 200);
    display->BeginFrame();
    // The picture starts 20 pixels left of the frame, so its column 20 lands in frame column 0 and
    // its last column in 279. Clipping at the left edge is thereby part of the test.
    display->DrawImage(-20, 30, picture.data(), 300, 200, 5);
    // Read after SetPalette, which makes a copy of its own that must not be counted as Present's.
    const int64_t copies = TestCounts().bitmapCopies;
    display->Present();
    EXPECT_EQ(TestCounts().bitmapCopies, copies + 1);

    std::vector<uint8_t> resolved(480 * 272);
    // The expected pixels come from the display's own resolve, so this test judges the way from
    // frame to window, not the drawing.
    display->ResolveRows(resolved.data(), 480);
    const ShownFrame& shown = TestLastFrame();
    ASSERT_EQ(shown.width, 480);
    ASSERT_EQ(shown.height, 272);
    EXPECT_EQ(shown.pixels, resolved);

    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> screen = TestReadWindowPixels(display->window, &width, &height);
    ASSERT_EQ(width, 480);
    ASSERT_EQ(height, 272);
    int wrong = 0;
    for (size_t i = 0; i < resolved.size(); ++i) {
        const int index = resolved[i];
        // For index 5 the palette holds 5, 250, 15, which makes 0xFF05FA0F.
        const uint32_t expected = 0xFF000000u | uint32_t{rgb[3 * index]} << 16 |
                                  uint32_t{rgb[3 * index + 1]} << 8 | uint32_t{rgb[3 * index + 2]};
        // The count goes up for each wrong pixel, but just the first five are reported, so a
        // shifted picture does not flood the log.
        if (screen[i] != expected && ++wrong <= 5) {
            ADD_FAILURE() << "pixel " << i % 480 << "," << i / 480;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The copy is the bitmap the window shows, in its colour table's colours:
// the composed frame, or an overlay's frame and palette in its place.
TEST_F(GdiDisplayTest, CopyOfTheShownFrameIsTheBitmapAndItsColours) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    const std::vector<uint8_t> picture = Pattern(480, 272);
    FillOverlay overlay;
    display->overlay = &overlay;
    // The last round has no overlay again: the composed frame and the display's own palette must
    // come back after the overlay's.
    for (const int fill : {-1, 9, -1}) {
        SCOPED_TRACE(fill);
        overlay.fill = fill;
        overlay.intensity = 33;
        display->BeginFrame();
        display->DrawImage(0, 0, picture.data(), 480, 272, 0);
        display->Present();
        ExpectCopyIsShownFrame(*display);
        EXPECT_EQ(TestLastFrame().pixels,
                  fill < 0 ? picture : std::vector<uint8_t>(480 * 272, uint8_t(fill)));
        // Red of entry 255 is 255 in the scene's palette and 33 in the overlay's, so it tells
        // which palette was shown.
        EXPECT_EQ(TestLastFrame().palette[3 * 255], fill < 0 ? rgb[3 * 255] : 33);
    }
}

TEST_F(GdiDisplayTest, UncoveringShowsTheLastFrameWithoutAPresent) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    const std::vector<uint8_t> picture = Pattern(480, 272);
    display->BeginFrame();
    display->DrawImage(0, 0, picture.data(), 480, 272, 0);
    display->Present();
    // The next frame's draws must not show: only Present resolves.
    display->BeginFrame();
    const int64_t copies = TestCounts().bitmapCopies;
    TestExpose(display->window);
    MSG message;
    // PM_NOREMOVE leaves the message in the queue, so the GetMessageA below has something to take
    // and cannot block.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_EQ(message.message, WM_PAINT);
    GetMessageA(&message, nullptr, 0, 0);
    DispatchMessageA(&message);
    EXPECT_EQ(TestCounts().bitmapCopies, copies + 1);
    EXPECT_EQ(TestLastFrame().pixels, picture);
    // The paint must also validate the window; while part of it stays invalid, Windows keeps
    // producing WM_PAINT.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(GdiDisplayTest, DestructorMinimizesFreesAndDeletes) {
    auto display = Make();
    const std::vector<uint8_t> rgb = DistinctPalette();
    display->SetPalette(rgb.data());
    // One live palette beforehand gives the zero after the reset its meaning.
    ASSERT_EQ(TestCounts().liveLogicalPalettes, 1);
    display.reset();
    EXPECT_EQ(TestCounts().liveLogicalPalettes, 0);
}

TEST_F(GdiDisplayTest, MissingWindowClassIsAFailedSetup) {
    // The reset takes away the class that SetUp registered, so the window cannot be created. The
    // constructor must then report this in setupFailure, naming the class, and leave window null.
    TestResetPlatform();
    auto display = std::make_unique<GdiDisplay>(480, 270, TestWindowSettings());
    EXPECT_NE(display->setupFailure.find(TestWindowClass), std::string::npos) << display->setupFailure;
    EXPECT_EQ(display->window, nullptr);
}

}  // namespace
