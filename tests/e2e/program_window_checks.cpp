/*
 * Runs a program as a child process on an X server of its own, drives it with xdotool and judges
 * it by screenshots, its exit status and its standard error. The fixture's SetUp makes the case
 * directory and then the server; starting the program notes the launch time, and WaitForScene
 * fills in the window that later calls take. Screenshots are compared with pictures the data tool
 * renders from the same data, either through a mask of pixels that hold still or, with the picture
 * paused, on every pixel. Checks that watch a running picture poll until a deadline, since a key
 * or pointer move takes a while to show. Pictures that explain a failure are saved in the case
 * directory.
 */
#include "tests/e2e/program_window_checks.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "assets/png_decoder.h"
#include "tests/e2e/scene_clock.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

// GoogleTest finds this overload by its name and argument type, and so prints a parameter as the
// program's name instead of its raw bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// The test's suffix is the name without its first five characters, so a name of eight characters
// leaves three. A shorter name than five makes substr throw, and what is left must be unique and
// made of characters GoogleTest takes in a test name.
std::string ProgramName(const ::testing::TestParamInfo<Program>& info) {
    return std::string(info.param.name).substr(5);
}

// Only the exact text "true" counts; "1" or "TRUE" is taken as a local run, where missing tools
// skip the tests instead of failing them. The null check comes first because a std::string cannot
// be built from a null pointer.
bool InCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

std::vector<std::string> ProgramEnvironment(const std::string& display,
                                            const std::string& runtimeDirectory,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> added{"DISPLAY=" + display,
                                   // Without one, libwayland complains on standard error
                                   // while SDL looks for a display.
                                   "XDG_RUNTIME_DIR=" + runtimeDirectory,
                                   // System libraries (SDL's libdbus) leave allocations
                                   // under X that are not ours; ours are checked headless.
                                   "ASAN_OPTIONS=detect_leaks=0"};
    added.insert(added.end(), extra.begin(), extra.end());
    // SDL_VIDEODRIVER, SDL_RENDER_VSYNC and WAYLAND_DISPLAY are named here but given no value by
    // this function; a caller that needs one of them passes it in extra.
    return ChildEnvironment({"DISPLAY", "SDL_VIDEODRIVER", "SDL_RENDER_VSYNC", "WAYLAND_DISPLAY",
                             "XDG_RUNTIME_DIR", "ASAN_OPTIONS"},
                            added);
}

// A newline at the end adds no empty last line, but empty lines in between are kept: "a\n\nb\n"
// gives "a", "" and "b". Empty text gives no lines, and a carriage return stays part of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

// Writes a binary PPM, which needs no encoder: a short text header, then three bytes a pixel.
// Colours are 0xRRGGBB, so 0x123456 becomes the bytes 12 34 56 and the top eight bits are dropped.
// The file must be opened as binary, or a platform that translates line ends would change pixel
// bytes.
void SaveImage(const std::string& path, const RgbImage& image) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    for (uint32_t colour : image.pixels) {
        char rgb[3] = {static_cast<char>(colour >> 16), static_cast<char>(colour >> 8),
                       static_cast<char>(colour)};
        file.write(rgb, 3);
    }
}

// Returns an empty string on success and the reason otherwise, so callers can compare the result
// with "" and have the tool's own errors in the failure message. A null view leaves out --view,
// and the tool then picks its default.
std::string RenderWithTool(const std::string& data, const std::string& out, int32_t width,
                           int32_t height, int64_t number, const char* view, ViewPosition pointer) {
    std::vector<std::string> command{DEMO_ASSETS_PATH, "render", data, out,
                                     "--size", std::to_string(width) + "x" + std::to_string(height),
                                     "--frames", std::to_string(number),
                                     "--mouse", std::to_string(pointer.x) + "," +
                                                    std::to_string(pointer.y)};
    if (view != nullptr) {
        command.push_back("--view");
        command.push_back(view);
    }
    const CommandResult render = RunCommand(command, ChildEnvironment({}, {}), Milliseconds(30000));
    if (render.finished && render.exitCode == 0) return "";
    return "demo-assets render failed: " + render.errors;
}

// Turns an indexed PNG into plain colours that compare directly with a screenshot. A PNG of
// another form is refused even if its colours would match, so reading a file this way also checks
// that it has a palette. On false, reason names the file and colours may be partly filled.
bool ReadIndexedPng(const std::string& path, RgbImage& colours, std::string& reason) {
    const std::string bytes = ReadFile(path);
    DecodedPng png;
    if (!DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &png, &reason)) {
        reason = path + ": " + reason;
        return false;
    }
    if (png.form != PngForm::Indexed) {
        reason = path + ": not an indexed PNG";
        return false;
    }
    colours.width = png.width;
    colours.height = png.height;
    colours.pixels.resize(png.indices.size());
    for (size_t i = 0; i < png.indices.size(); ++i) {
        const size_t entry = size_t(png.indices[i]) * 3;
        // The index is checked against the palette the file really has, by its last byte: with two
        // colours, 6 bytes, index 1 ends at byte 5 and passes, while index 2 would end at byte 8
        // and is refused.
        if (entry + 2 >= png.palette.size()) {
            reason = path + ": pixel " + std::to_string(i) + " has index " +
                     std::to_string(png.indices[i]) + ", past the palette";
            return false;
        }
        colours.pixels[i] = uint32_t(png.palette[entry]) << 16 |
                            uint32_t(png.palette[entry + 1]) << 8 | png.palette[entry + 2];
    }
    return true;
}

// The direction is that of the view over the map, with y growing downwards, so Down is +1. One of
// dx and dy is zero for each key; the tap check relies on this to tell movement along the key from
// movement across it.
const Key Arrows[4] = {{"Left", -1, 0}, {"Right", 1, 0}, {"Up", 0, -1}, {"Down", 0, 1}};

ProgramWindowTest::ProgramWindowTest(SuiteFiles& suite, const SceneData& scene, WaitLimits limits,
                                     const char* suiteName)
    : suite(suite), scene(scene), limits(limits), suiteName(suiteName) {}

// A fatal failure or a skip here keeps GoogleTest from running the test body. The checks go from
// the cheapest to the X server, and the case directory must exist before the server starts, since
// the server is given a path inside it.
void ProgramWindowTest::SetUp() {
    if (!suite.failure.empty()) FAIL() << suite.failure;
    const std::string missing = MissingXTool();
    if (!missing.empty()) {
        if (InCi()) FAIL() << missing << " is not installed; under CI the " << suiteName << " must run";
        GTEST_SKIP() << missing << " is not installed: the " << suiteName
                     << " need Xvfb, xdotool, xwininfo and xwd (scripts/setup.sh test installs "
                        "them), and are skipped without them (CI=true fails instead)";
    }
    caseDirectory = NewCaseDirectory(suite);
    std::string reason;
    ASSERT_TRUE(StartXServer(server, Param().screenWidth, Param().screenHeight,
                             caseDirectory + "/xvfb", reason))
        << reason;
}

// GoogleTest calls this even when SetUp failed or skipped, so both calls may get a program or
// server that was never started. The program goes first because it is a client of the server. A
// failed case only ever sets keep; a later case that passes does not clear it.
void ProgramWindowTest::TearDown() {
    EndProgram();
    StopXServer(server);
    if (HasFailure()) suite.keep = true;
}

void ProgramWindowTest::EndProgram() { KillGroup(program); }

SceneLayout ProgramWindowTest::Layout() const {
    return LayoutFor(scene, Param().frameWidth, Param().frameHeight);
}

// The view that centres the frame on the map, which the program shows before any arrow key: a map
// 1000 pixels wide under a frame of 640 gives x = 180. An odd difference loses its half pixel to
// integer division.
ViewPosition ProgramWindowTest::StartView() const {
    return {(scene.MapPixelWidth() - Param().frameWidth) / 2,
            (scene.MapPixelHeight() - Param().frameHeight) / 2};
}

// The options are taken by value because the output paths are overwritten: ErrorOutput and the
// checks read these very files. The launch time is taken before the start, so the limit in
// WaitForScene includes the time the program needs to come up.
void ProgramWindowTest::StartProgram(LaunchOptions options) {
    options.outputFile = caseDirectory + "/stdout";
    options.errorFile = caseDirectory + "/stderr";
    launched = Clock::now();
    program = StartChild(options);
    ASSERT_GE(program.pid, 0) << "cannot start " << options.arguments[0];
}

std::string ProgramWindowTest::ErrorOutput() const {
    return ReadFile(caseDirectory + "/stderr");
}

// A wait of zero only asks whether the program has ended. The empty string means it still runs, so
// callers can use the result as an error message as it stands.
std::string ProgramWindowTest::ProgramEnded() {
    if (!WaitForExit(program, Milliseconds(0))) return "";
    return std::string(Param().name) + " ended (" + DescribeStatus(program) +
           ") with this on standard error: " + ErrorOutput();
}

// A window alone is not enough: the scene counts as running when exactly one window has the title,
// it is viewable, and two screenshots 80 ms apart differ. The geometry is read here once and used
// for every later crop, so the window must stay where it is. A program that ends early stops the
// wait at once, with its standard error in reason.
bool ProgramWindowTest::WaitForScene(SceneWindow& window, std::string& reason) {
    const Clock::time_point deadline = launched + limits.scene;
    while (Clock::now() < deadline) {
        reason = ProgramEnded();
        if (!reason.empty()) return false;
        std::vector<WindowId> found = FindWindows(server, WindowTitle);
        if (found.size() == 1 && QueryGeometry(server, found[0], window.geometry, reason) &&
            window.geometry.viewable) {
            window.id = found[0];
            RgbImage first, second;
            if (ShotOfClient(window, first, reason)) {
                SleepFor(Milliseconds(80));
                // The windows are listed again after the second shot, so a window that was closed
                // or joined by another in between does not pass.
                if (ShotOfClient(window, second, reason) && first.pixels != second.pixels &&
                    FindWindows(server, WindowTitle) == found)
                    return true;
            }
        }
        SleepFor(Milliseconds(50));
    }
    reason = "no running scene in a window titled \"" + std::string(WindowTitle) + "\" within " +
             std::to_string(limits.scene.count()) + " ms (" + reason +
             "); standard error: " + ErrorOutput();
    return false;
}

// Takes the whole screen and cuts the client area out of it, so whatever covers the window is in
// the picture too.
bool ProgramWindowTest::ShotOfClient(const SceneWindow& window, RgbImage& client,
                                     std::string& reason) {
    RgbImage screen;
    if (!TakeScreenshot(server, screen, reason)) return false;
    const WindowGeometry& g = window.geometry;
    // Touching the edge is allowed: on a screen 640 wide, a client area of 640 fits at x = 0 and
    // is refused at x = 1.
    if (g.x < 0 || g.y < 0 || g.x + g.width > screen.width || g.y + g.height > screen.height) {
        reason = "the client area " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                 " at (" + std::to_string(g.x) + ", " + std::to_string(g.y) +
                 ") is not wholly on the screen";
        return false;
    }
    client = Crop(screen, g.x, g.y, g.width, g.height);
    return true;
}

// Repeats the check on fresh screenshots until it returns an empty string or the settle limit is
// over. The check may therefore run many times and must start anew on each picture. At least one
// shot is tried whatever the limit, and the failure is not fatal, so the caller's later checks
// still run.
void ProgramWindowTest::ExpectScreen(const SceneWindow& window, const std::string& label,
                                     const std::function<std::string(const RgbImage&)>& check) {
    const Clock::time_point deadline = Clock::now() + limits.settle;
    std::string problem;
    RgbImage client;
    do {
        std::string reason;
        if (!ShotOfClient(window, client, reason)) {
            problem = reason;
        } else {
            problem = check(client);
            if (problem.empty()) return;
        }
        SleepFor(Milliseconds(100));
    } while (Clock::now() < deadline);
    const std::string saved = caseDirectory + "/" + label + ".ppm";
    SaveImage(saved, client);
    ADD_FAILURE() << label << ": " << problem << " (screenshot in " << saved << ")";
}

// The coordinates count from the window's corner, not the screen's, in screen pixels: a scaled
// window needs them multiplied by its factor.
void ProgramWindowTest::MovePointer(const SceneWindow& window, int32_t x, int32_t y) {
    ASSERT_TRUE(Xdotool(server, {"mousemove", "--window", std::to_string(window.id),
                                 std::to_string(x), std::to_string(y)}));
}

// Finds which part of the map is shown after a key, starting from the view before it. One arrow
// key moves the view along one axis, so only the row and the column through near are searched:
// from (180, 120), a tap of Right is found at (183, 120) on the row. A failed screenshot ends the
// wait at once.
bool ProgramWindowTest::SettledView(const SceneWindow& window, const PixelMask& mask,
                                    ViewPosition near, ViewPosition& view, std::string& reason) {
    const Clock::time_point deadline = Clock::now() + limits.settle;
    std::vector<ViewPosition> previous;
    while (Clock::now() < deadline) {
        RgbImage client;
        if (!ShotOfClient(window, client, reason)) return false;
        std::vector<ViewPosition> found =
            FindViews(scene, client, mask, 0, scene.MapPixelWidth(), near.y, near.y);
        // The point near lies on both lines and was already found on the row; added twice, it
        // would look like two views and never settle.
        for (const ViewPosition& p :
             FindViews(scene, client, mask, near.x, near.x, 0, scene.MapPixelHeight()))
            if (p.y != near.y) found.push_back(p);
        // One match in each of two shots in a row, at the same place, shows that the view has
        // stopped. Several matches count as not settled, because the picture then does not tell
        // which of them is right.
        if (found.size() == 1 && previous.size() == 1 && found[0].x == previous[0].x &&
            found[0].y == previous[0].y) {
            view = found[0];
            return true;
        }
        if (found.empty()) {
            // Off both lines: look everywhere, to say where the view went.
            const std::vector<ViewPosition> anywhere =
                FindViews(scene, client, mask, 0, scene.MapPixelWidth(), 0, scene.MapPixelHeight());
            reason = "the map shown matches no view on the lines through (" +
                     std::to_string(near.x) + ", " + std::to_string(near.y) +
                     "); anywhere on the map: " + Describe(anywhere);
            SaveImage(caseDirectory + "/lost-view.ppm", client);
        } else {
            reason = "the view did not settle: " + Describe(found);
        }
        previous = found;
        SleepFor(Milliseconds(100));
    }
    return false;
}

// Renders frame 1 whatever frame the program shows, so the result may only be compared where
// SteadyPixels keeps a pixel; RenderColours is the one for a given number. Each call overwrites
// the same file and reads it back at once.
void ProgramWindowTest::RenderFrame(int32_t width, int32_t height, int32_t mouseX, int32_t mouseY,
                                    IndexedImage& frame) {
    const std::string rendered = caseDirectory + "/rendered.bmp";
    ASSERT_EQ(RenderWithTool(suite.data, rendered, width, height, 1, nullptr, {mouseX, mouseY}),
              "");
    std::string reason;
    ASSERT_TRUE(ReadBmp8(rendered, frame, reason)) << reason;
}

// Checks a running scene without knowing its frame number: first the pixels that hold still, with
// the pointer in the corner, then the block of animations at each of the program's pointer
// positions.
void ProgramWindowTest::ExpectSteadySceneAndBlock(const SceneWindow& window) {
    const int32_t width = Param().frameWidth;
    const int32_t height = Param().frameHeight;
    ASSERT_EQ(window.geometry.width, width) << "client area width";
    ASSERT_EQ(window.geometry.height, height) << "client area height";

    // The pointer in the bottom-right corner puts most of the block off the frame.
    const int32_t cornerX = width - 1;
    const int32_t cornerY = height - 1;
    IndexedImage frame;
    ASSERT_NO_FATAL_FAILURE(RenderFrame(width, height, cornerX, cornerY, frame));
    const RgbImage expected = ToColours(scene, frame);
    const RgbImage map =
        ToColours(scene, MapView(scene, StartView().x, StartView().y, width, height));
    // The data tool draws the block at the same corner, so its frame can be compared there as
    // well. The plain map has no block, so those pixels are dropped from its mask.
    const PixelMask steady = SteadyPixels(scene, Layout(), cornerX, cornerY, CornerPixels::Keep);
    const PixelMask steadyMap = SteadyPixels(scene, Layout(), cornerX, cornerY, CornerPixels::Drop);
    // Guards against a mask so thin that the map comparison proves nothing: of a 640 x 480 frame,
    // more than 76800 pixels must be left.
    ASSERT_GT(CountKept(steadyMap), int64_t(width) * height / 4) << "too little map left to compare";

    MovePointer(window, cornerX, cornerY);
    // The colours come first, so that a wrong palette is reported as such and not only as pixels
    // that differ.
    ExpectScreen(window, "palette-colours",
                 [&](const RgbImage& shown) { return ForeignColours(scene, shown); });
    ExpectScreen(window, "steady-scene",
                 [&](const RgbImage& shown) { return CompareColours(shown, expected, steady); });
    ExpectScreen(window, "centred-map",
                 [&](const RgbImage& shown) { return CompareColours(shown, map, steadyMap); });

    // Wherever the pointer goes, the block goes: 21 cells, each one of the ten
    // frames drawn with key 0 over the map, all of them the same frame. A cell
    // is judged where nothing above the block covers it.
    const PixelMask open = UncoveredPixels(scene, Layout());
    // At least a third of a cell must be open, by integer division: 341 pixels if a cell were 32 x
    // 32. With fewer, a match would say little about which frame is drawn.
    auto judged = [&](const Rect& cell) {
        return CountKept(open, cell) >= FrameWidth * FrameHeight / 3;
    };
    // Checks the test's own pointer positions before using them: a cell that is judged at none of
    // them would be passed over below without a word.
    for (int32_t column = 0; column < BlockColumns; ++column) {
        for (int32_t row = 0; row < BlockRows; ++row) {
            bool somewhere = false;
            for (const ViewPosition& pointer : Param().blockPointers)
                somewhere = somewhere || judged(CellArea(pointer.x, pointer.y, column, row));
            ASSERT_TRUE(somewhere) << "the test's pointer positions never uncover the cell in column "
                                   << column << ", row " << row;
        }
    }
    for (const ViewPosition& pointer : Param().blockPointers) {
        MovePointer(window, pointer.x, pointer.y);
        ExpectScreen(window, "animation-block", [&](const RgbImage& shown) -> std::string {
            // The frames that fit every cell so far. A partly covered cell can fit several, so
            // each cell narrows the set: {2, 5} and then {5, 7} leave {5}, and a third cell that
            // fits only 2 fails although it agreed with the first. The set is made anew for each
            // screenshot, as the animation moves on between them.
            std::vector<int32_t> common;
            for (int32_t f = 0; f < FrameCount; ++f) common.push_back(f);
            int32_t cells = 0;
            for (int32_t column = 0; column < BlockColumns; ++column) {
                for (int32_t row = 0; row < BlockRows; ++row) {
                    const Rect cell = CellArea(pointer.x, pointer.y, column, row);
                    if (!judged(cell)) continue;
                    ++cells;
                    const std::vector<int32_t> frames =
                        FramesInCell(scene, shown, open, cell, StartView());
                    const std::string where =
                        "with the pointer at (" + std::to_string(pointer.x) + ", " +
                        std::to_string(pointer.y) + "), the cell in column " +
                        std::to_string(column) + ", row " + std::to_string(row) + " at (" +
                        std::to_string(cell.x) + ", " + std::to_string(cell.y) + ")";
                    if (frames.empty()) return where + " shows none of the ten animation frames";
                    std::vector<int32_t> both;
                    for (int32_t f : common)
                        if (std::find(frames.begin(), frames.end(), f) != frames.end())
                            both.push_back(f);
                    if (both.empty())
                        return where + " shows another animation frame than the cells before it";
                    common = both;
                }
            }
            // With no cell judged, nothing was compared, and that must not pass.
            return cells > 0 ? "" : "no cell of the block is uncovered";
        });
    }
}

// A clean end is exit status 0, nothing on standard error and no window left. The limit runs from
// this call; asked only serves the recorded exit time. A program that still runs is a fatal
// failure, since the checks after it need an exit status.
void ProgramWindowTest::ExpectCleanEndAfter(Clock::time_point asked, const char* request) {
    ASSERT_TRUE(WaitForExit(program, limits.end))
        << Param().name << " still runs after " << request;
    RecordProperty("exit_ms", std::to_string(std::chrono::duration_cast<Milliseconds>(
                                                 Clock::now() - asked)
                                                 .count()));
    EXPECT_TRUE(ExitedWith(program, 0)) << DescribeStatus(program) << "; " << ErrorOutput();
    EXPECT_EQ(ErrorOutput(), "");
    EXPECT_TRUE(FindWindows(server, WindowTitle).empty()) << "the window is still there";
}

void ProgramWindowTest::ExpectPauseResumeAndEscapeWhilePaused(const SceneWindow& window) {
    // Without a window manager the keyboard follows the pointer.
    MovePointer(window, Param().frameWidth / 2, Param().frameHeight / 2);
    std::string reason;
    RgbImage first, second;
    // Both shots are overwritten on each call. P toggles, so the first call expects two equal
    // pictures and the second, which resumes, two different ones.
    const auto shotsAfterP = [&] {
        ASSERT_TRUE(Xdotool(server, {"key", "p"}));
        // A frame under way when P came may still reach the screen.
        SleepFor(Milliseconds(200));
        ASSERT_TRUE(ShotOfClient(window, first, reason)) << reason;
        SleepFor(Milliseconds(400));
        ASSERT_TRUE(ShotOfClient(window, second, reason)) << reason;
    };
    shotsAfterP();
    EXPECT_TRUE(first.pixels == second.pixels) << "frames went on after P";
    shotsAfterP();
    EXPECT_FALSE(first.pixels == second.pixels) << "no frames after P again";
    ASSERT_TRUE(Xdotool(server, {"key", "p"}));
    // The third P pauses again. The program must still run here, or an end caused by P would be
    // credited to Escape.
    ASSERT_EQ(ProgramEnded(), "");
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC while paused");
}

std::string ProgramWindowTest::DataWithoutMap() {
    const std::string data = caseDirectory + "/data";
    fs::create_directories(data);
    for (const fs::directory_entry& file : fs::directory_iterator(suite.data))
        if (file.path().filename() != "map.bin") fs::copy(file.path(), data);
    return data;
}

// Uses the same directory as DataWithoutMap, and fs::copy throws when a file is already there, so
// a case can call only one of the two, and once.
std::string ProgramWindowTest::CopyOfData() {
    const std::string data = caseDirectory + "/data";
    fs::create_directories(data);
    for (const fs::directory_entry& file : fs::directory_iterator(suite.data))
        fs::copy(file.path(), data);
    return data;
}

// Saves an inverted palette under the running program and waits for its colours on the screen. It
// overwrites palette.bin in data, so data must be the case's own copy and not the suite's, which
// other cases read.
void ProgramWindowTest::ExpectSavedPaletteShown(const SceneWindow& window,
                                                const std::string& data) {
    SceneData inverted = scene;
    // Inverting each byte in the file and each colour here gives the same palette without knowing
    // the order of the bytes: 0x102030 becomes 0xEFDFCF, and the byte 0x10 becomes 0xEF.
    for (uint32_t& colour : inverted.colours) colour ^= 0xFFFFFF;
    {
        std::string bytes = ReadFile(data + "/palette.bin");
        for (char& byte : bytes) byte = static_cast<char>(255 - static_cast<uint8_t>(byte));
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // the rename puts it in place and the program cannot read half a palette.
        std::ofstream(data + "/palette.bin.new", std::ios::binary) << bytes;
    }
    fs::rename(data + "/palette.bin.new", data + "/palette.bin");
    ExpectScreen(window, "saved-palette", [&](const RgbImage& shown) -> std::string {
        const std::string foreign = ForeignColours(inverted, shown);
        if (!foreign.empty()) return "not yet the saved palette: " + foreign;
        // A colour and its inverse may both be in the old palette, as black and white would be, so
        // fitting the new one is not enough: some pixel must also be foreign to the old one.
        if (ForeignColours(scene, shown).empty()) return "every pixel is still of the old palette";
        return "";
    });
    ASSERT_TRUE(Xdotool(server, {"key", "Escape"}));
    ExpectCleanEndAfter(Clock::now(), "ESC");
}

// The view and the number are part of the file name, so the renderings of several candidates stay
// side by side for a failure to point to. Unlike in RenderWithTool, view must not be null here, as
// it is joined into that name.
void ProgramWindowTest::RenderColours(int64_t number, const char* view, int32_t mouseX,
                                      int32_t mouseY, RgbImage& colours) {
    const std::string rendered = caseDirectory + "/rendered-" + view + "-" +
                                 std::to_string(number) + ".png";
    ASSERT_EQ(RenderWithTool(suite.data, rendered, Param().frameWidth, Param().frameHeight, number,
                             view, {mouseX, mouseY}),
              "");
    std::string reason;
    ASSERT_TRUE(ReadIndexedPng(rendered, colours, reason)) << reason;
}

// An ASSERT leaves only the function it stands in, so callers wrap this in
// ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a window that was never filled in.
void ProgramWindowTest::StartScene(SceneWindow& window, const std::vector<std::string>& arguments) {
    ASSERT_NO_FATAL_FAILURE(LaunchIn(suite.data, arguments));
    std::string reason;
    ASSERT_TRUE(WaitForScene(window, reason)) << reason;
}

// Waits until two shots in a row are equal, which lets a frame already under way when P came reach
// the screen first. P toggles: pass false when the pause has been asked for already, or the press
// would resume the picture. The program is left paused, and the caller resumes it.
void ProgramWindowTest::PausedShot(const SceneWindow& window, bool pressP, RgbImage& shot) {
    if (pressP) {
        ASSERT_TRUE(Xdotool(server, {"key", "p"}));
    }
    const Clock::time_point deadline = Clock::now() + limits.settle;
    std::string reason;
    RgbImage previous;
    ASSERT_TRUE(ShotOfClient(window, previous, reason)) << reason;
    while (Clock::now() < deadline) {
        SleepFor(Milliseconds(150));
        ASSERT_TRUE(ShotOfClient(window, shot, reason)) << reason;
        if (shot.pixels == previous.pixels) return;
        previous = shot;
    }
    FAIL() << "frames went on after P";
}

// One picture can fit several frame numbers, so all of them are returned for ExpectRendered to
// decide between. An empty result has already been reported as a failure, but not a fatal one, so
// the caller has to stop by itself.
std::vector<int64_t> ProgramWindowTest::NumbersShown(const RgbImage& shot, int32_t mouseX,
                                                     int32_t mouseY, const std::string& label) {
    const std::vector<int64_t> numbers = FrameNumbersShown(scene, shot, StartView(), mouseX, mouseY);
    if (numbers.empty()) {
        const std::string saved = caseDirectory + "/" + label + ".ppm";
        SaveImage(saved, shot);
        ADD_FAILURE() << label << ": the sweeping sprites stand nowhere the scene puts them, "
                      << "or the animation frame at (50, 50) is none of the ten (screenshot in "
                      << saved << ")";
    }
    return numbers;
}

// Renders the candidates in turn and returns the first that equals the shot on every pixel. A
// result of 0 means that a failure has been recorded, not that frame 0 was found.
int64_t ProgramWindowTest::ExpectRendered(const RgbImage& shot, const std::vector<int64_t>& numbers,
                                          const char* view, int32_t mouseX, int32_t mouseY,
                                          const std::string& label) {
    const PixelMask every = EveryPixel(shot);
    // The closest rendering, to say how the picture differs.
    std::string closest;
    // One more than the number of pixels, so that even a rendering that differs everywhere becomes
    // the closest: with 4 pixels, 4 is below 5.
    size_t fewest = shot.pixels.size() + 1;
    for (const int64_t number : numbers) {
        RgbImage rendered;
        RenderColours(number, view, mouseX, mouseY, rendered);
        // A fatal failure in RenderColours returns only from there; without this test the loop
        // would compare the shot with an empty picture.
        if (HasFatalFailure()) return 0;
        const std::string problem = CompareColours(shot, rendered, every);
        if (problem.empty()) return number;
        size_t differing = 0;
        // The two pictures may differ in size, so only the indices both have are counted.
        for (size_t i = 0; i < shot.pixels.size() && i < rendered.pixels.size(); ++i)
            differing += shot.pixels[i] != rendered.pixels[i];
        if (differing < fewest) {
            fewest = differing;
            closest = "closest, frame " + std::to_string(number) + ": " + problem;
        }
    }
    const std::string saved = caseDirectory + "/" + label + ".ppm";
    SaveImage(saved, shot);
    ADD_FAILURE() << label << ": the picture is not the " << view
                  << " the data tool renders for the frame it shows; " << closest
                  << " (screenshot in " << saved << ", the renderings beside it)";
    return 0;
}

// A data set that cannot be read is kept as text in suite.failure, and the fixture's SetUp then
// fails each case with that reason. The scene is loaded only after the suite's files were made,
// since it is read from them.
void SceneSuiteEnvironment::SetUp() {
    if (!MakeSuiteFiles(pattern, DEMO_ASSETS_PATH, suite)) return;
    std::string reason;
    if (!LoadSceneData(suite.data, scene, reason))
        suite.failure = "the default data set cannot be read: " + reason;
}

void SceneSuiteEnvironment::TearDown() { RemoveSuiteFiles(suite); }
