// Which rows of a top-down bitmap SetDIBitsToDevice copies for a source y and
// a band of scan lines. The expected rows are those that Wine 8's own
// SetDIBitsToDevice copies for the same calls.

#include <cstring>

#include "tests/platform/platform_fixture.h"

namespace {

constexpr int Width = 4;
constexpr int Height = 6;

struct BandCase {
    const char* name;
    int ySrc;
    UINT startScan;
    UINT lines;
    uint8_t shown[Height];  // the index each row of the client area shows; 0: not copied
};

// bits holds the band's rows from its top down; its row r holds index 10 + r.
const BandCase bandCases[] = {
    {"the whole bitmap", 0, 0, Height, {10, 11, 12, 13, 14, 15}},
    {"heights naming the top edge copy nothing", Height, Height, Height, {0, 0, 0, 0, 0, 0}},
    {"a source y of 2 lowers the rectangle by 2 rows", 2, 0, Height, {0, 0, 10, 11, 12, 13}},
    {"a band of 4 rows 2 above the bottom edge", 0, 2, 4, {10, 11, 12, 13, 0, 0}},
    {"a band of the top row alone", 0, Height - 1, 1, {10, 0, 0, 0, 0, 0}},
};

TEST_F(PlatformTest, TopDownBitmapRowsAreCountedFromTheBottomEdge) {
    HWND window = MakeCaptionedWindow(Width, Height);
    ASSERT_NE(window, nullptr);
    BITMAPINFO256 info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biCompression = BI_RGB;
    uint8_t bits[Width * Height];
    for (int row = 0; row < Height; ++row) std::memset(bits + row * Width, 10 + row, Width);

    for (const BandCase& c : bandCases) {
        SCOPED_TRACE(c.name);
        PAINTSTRUCT paint;
        HDC context = BeginPaint(window, &paint);
        const int copied = SetDIBitsToDevice(context, 0, 0, Width, Height, 0, c.ySrc,
                                             c.startScan, c.lines, bits, &info, DIB_RGB_COLORS);
        EndPaint(window, &paint);
        bool anyShown = false;
        for (uint8_t index : c.shown) anyShown = anyShown || index != 0;
        ASSERT_EQ(copied != 0, anyShown) << "copied " << copied << " rows";
        if (!anyShown) continue;
        const ShownFrame& frame = TestLastFrame();
        ASSERT_EQ(frame.width, Width);
        ASSERT_EQ(frame.height, Height);
        for (int row = 0; row < Height; ++row) {
            EXPECT_EQ(frame.pixels[size_t(row) * Width], c.shown[row]) << "row " << row;
            EXPECT_EQ(frame.pixels[size_t(row) * Width + Width - 1], c.shown[row]) << "row " << row;
        }
    }
}

}  // namespace
