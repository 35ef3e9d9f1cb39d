// DEMO_PRESENT chooses how windows present, and both ways show the same
// picture. The dummy driver's renderer is SDL's software one, so the layer's
// own choice there is the window surface.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/lifetime.h"
#include "platform/sdl/present_path.h"
#include "tests/platform/platform_fixture.h"

namespace {

// Sets DEMO_PRESENT, opens windows, and checks which path they use, how a bad value is refused,
// and that both paths show the same pixels. The variable belongs to the whole process, so TearDown
// removes it before another test can inherit it. Tests that reset the platform themselves register
// the window class again before making a window. GpuDeviceTest stands apart and checks
// GpuDevicePresent on temporary folders.
class PresentPathTest : public PlatformTest {
protected:
    void TearDown() override {
        PlatformTest::TearDown();
        unsetenv("DEMO_PRESENT");
    }
};

TEST_F(PresentPathTest, WindowsTakeThePathAskedForOrTheCheaperOne) {
    const struct {
        const char* request;
        const char* path;
    } cases[] = {
        {nullptr, "surface"},
        {"auto", "surface"},
        {"surface", "surface"},
        {"texture", "texture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request ? c.request : "unset");
        // Each row starts from a reset platform, so the path read below is the one chosen for this
        // row's window.
        TestResetPlatform();
        // The final 1 lets setenv replace the previous row's value. The null row needs unsetenv,
        // since being unset is a case of its own.
        if (c.request) setenv("DEMO_PRESENT", c.request, 1);
        else unsetenv("DEMO_PRESENT");
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RecordingProcedure::Procedure;
        windowClass.lpszClassName = TestClassName;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        ASSERT_NE(MakeCaptionedWindow(8, 6), nullptr);
        EXPECT_STREQ(PresentPathInUse(), c.path);
    }
}

// A machine without a GPU device node presents through the surface without
// starting OpenGL; what counts as one, in a made-up /dev.
TEST(GpuDeviceTest, ADriEntryOrNvidiasControlNodeIsAGpu) {
    const struct {
        const char* name;
        std::vector<std::string> directories;
        std::vector<std::string> files;
        bool gpu;
    } cases[] = {
        {"nothing", {}, {}, false},
        {"an empty dri folder", {"dri"}, {}, false},
        {"a card", {"dri"}, {"dri/card0"}, true},
        {"a render node alone", {"dri"}, {"dri/renderD128"}, true},
        {"NVIDIA's control node", {}, {"nvidiactl"}, true},
        {"other devices only", {"input"}, {"null", "input/event0"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it made.
        char pattern[] = "/tmp/demo-dev-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::filesystem::path root(pattern);
        // Folders come first: opening dri/card0 for writing does not create dri.
        for (const std::string& directory : c.directories) {
            std::filesystem::create_directories(root / directory);
        }
        // The temporary stream closes at the end of the statement, so the file exists before the
        // check. These are ordinary files, so the cases differ by name and not by device type.
        for (const std::string& file : c.files) std::ofstream(root / file).put('\0');
        EXPECT_EQ(GpuDevicePresent(root.c_str()), c.gpu);
        // Reached even after a mismatch, because the check above is an EXPECT and does not leave
        // the test.
        std::filesystem::remove_all(root);
    }
}

TEST_F(PresentPathTest, AnUnknownPathIsRefusedWithTheValueGiven) {
    setenv("DEMO_PRESENT", "sideways", 1);
    RECT outer{0, 0, 8, 6};
    AdjustWindowRectEx(&outer, WS_CAPTION, FALSE, 0);
    // The value is refused when the window is created: the call returns null and the reason is
    // left in GetLastPlatformError.
    EXPECT_EQ(CreateWindowExA(0, TestClassName, "t", WS_CAPTION, 0, 0, outer.right - outer.left,
                              outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(std::string(GetLastPlatformError()),
              "DEMO_PRESENT is \"sideways\"; it takes surface, texture or auto");
}

// The windowed bitmap copy, 1:1 at its place in the client area, the rest
// black, whichever way the window presents.
class ClientPictureTest : public PresentPathTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(ClientPictureTest, BitmapShowsOneToOneWhereItWasCopied) {
    TestResetPlatform();
    setenv("DEMO_PRESENT", GetParam(), 1);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = RecordingProcedure::Procedure;
    windowClass.lpszClassName = TestClassName;
    ASSERT_NE(RegisterClassA(&windowClass), 0);
    // Keeps the procedure from answering a paint with its own BeginPaint and EndPaint; this test
    // does the painting itself.
    RecordingProcedure::validateOnPaint = false;
    HWND window = MakeCaptionedWindow(5, 4);
    ASSERT_NE(window, nullptr);
    ASSERT_STREQ(PresentPathInUse(), GetParam());

    // The colours must directly follow the header, as in BITMAPINFO, which declares room for just
    // one; the cast below relies on this layout.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 3;
    // A negative height means top-down, so the first row of bytes is the top row of the picture.
    info.header.biHeight = -2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 3;
    info.colours[1] = RGBQUAD{0x30, 0x20, 0x10, 0};  // blue, green, red
    info.colours[2] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
    // Bitmap rows are padded to a multiple of 4 bytes, so 3 pixels take 4 and the last byte of
    // each row is not shown.
    const uint8_t rows[8] = {1, 2, 1, 0, 2, 1, 2, 0};  // rows of 4 bytes
    // As the windowed display copies a whole top-down bitmap.
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    ASSERT_EQ(SetDIBitsToDevice(context, 1, 2, 3, 2, 0, 0, 0, 2, rows,
                                reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS),
              2);
    EndPaint(window, &paint);

    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint32_t> screen = TestReadWindowPixels(window, &width, &height);
    ASSERT_EQ(width, 5);
    ASSERT_EQ(height, 4);
    // Read back as alpha, red, green, blue: the entry stored as 0x30, 0x20, 0x10 becomes
    // 0xFF102030, opaque although its fourth byte is 0.
    const uint32_t K = 0xFF000000u, R = 0xFF102030u, W = 0xFFFFFFFFu;
    // The 3 x 2 bitmap lands at column 1, row 2, so it covers columns 1 to 3 of the last two rows
    // and black surrounds it.
    const std::vector<uint32_t> expected = {
        K, K, K, K, K,
        K, K, K, K, K,
        K, R, W, R, K,
        K, W, R, W, K,
    };
    EXPECT_EQ(screen, expected);
}

// Each string serves as the requested value and as the name PresentPathInUse must report.
INSTANTIATE_TEST_SUITE_P(BothPaths, ClientPictureTest, ::testing::Values("surface", "texture"));

}  // namespace
