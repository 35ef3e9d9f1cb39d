// The frame driver's whole load, as a program runs it: six files cut from one
// input (fuzz/load_step_input.h) are written into a private directory, then
// Start, Load, a few frames when the load succeeded, and Stop, as a headless
// run (app/headless_run.h) reading that directory.
//
// What must hold:
// - the load fails exactly where the readers and the map's checks, run here
//   on the same bytes, say the first file fails, and loadFailure is that one
//   line with the reader's reason; nothing of the data set is kept;
// - a load that succeeds shows the palette file, sprites of the bitmaps'
//   sizes and a centred view, and its frames show the map as the tiles and
//   cells give it wherever no sprite can lie; running stays set until Stop;
// - Stop releases everything (LeakSanitizer sees anything it forgets) and
//   clears running, and a second Stop releases nothing twice.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "app/map_checks.h"
#include "assets/bitmap8.h"
#include "assets/data_files.h"
#include "display/memory/memory_display.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/load_step_input.h"

namespace {

constexpr int RunFrames = 3;

// Tiles one pixel wide and thousands high are valid, but the scroller copies
// them a line of one byte at a time: 1 x 65536 tiles on demo-ddraw's screen
// make a ring of 84 million lines, a second to build in a release build and
// more than the fuzzer's timeout under the sanitizers. Inputs whose first
// window alone takes more lines than this are left out, and so are those
// whose ring the load refuses for passing the scroller's limit (the bad-data
// table of the integration tests has those).
constexpr int64_t MostTileLinesPlaced = int64_t{16} << 20;

// The rows the animation block (pointer at 0, 0) and the raw frame at (50, 50)
// can reach; below them only the sweeping and the corner sprites lie.
constexpr int32_t LowestAnimationRow = 50 + AnimationFrameHeight;

// The directory every input's files go to, made once and removed when the
// process ends; the load reads it by name, and the fuzzer's own directory
// stays current for its corpus and artifact paths. A plain array, so that it
// is still there when the exit handler runs.
char scratchPath[4096];
int scratchDirectory = -1;

const char* ScratchPath() {
    if (scratchPath[0] != '\0') return scratchPath;
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                          "/fuzz_load_step_XXXXXX";
    FuzzCheck(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    scratchDirectory = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FuzzCheck(scratchDirectory >= 0, "cannot open the scratch directory");
    // As the readers name it: absolute, not resolved.
    const std::string absolute = std::filesystem::absolute(pattern).lexically_normal().string();
    FuzzCheck(absolute.size() < sizeof scratchPath, "the scratch path is too long");
    std::memcpy(scratchPath, absolute.c_str(), absolute.size() + 1);
    std::atexit([] {
        for (const char* name : LoadStepFileNames) unlinkat(scratchDirectory, name, 0);
        rmdir(scratchPath);
    });
    return scratchPath;
}

// The tile lines the scroller copies to fill its first window, from the
// tile set's header as it would be read; 0 when there is none to read.
int64_t TileLinesOfFirstWindow(const LoadStepInput& input, int32_t width, int32_t height) {
    if (input.sizes[4] < 2 || input.bytes[4][0] > 30 || input.bytes[4][1] > 30) return 0;
    const int64_t tileWidth = int64_t{1} << input.bytes[4][0];
    const int64_t tileHeight = int64_t{1} << input.bytes[4][1];
    const int64_t columns = (width + tileWidth - 1) / tileWidth + 1;
    const int64_t rows = (height + tileHeight - 1) / tileHeight + 1;
    return columns * rows * tileHeight;
}

void PutFile(const char* name, const uint8_t* bytes, size_t size, bool present) {
    ScratchPath();
    if (!present) {
        FuzzCheck(unlinkat(scratchDirectory, name, 0) == 0 || errno == ENOENT, "unlink failed");
        return;
    }
    const int file = openat(scratchDirectory, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FuzzCheck(file >= 0, "cannot write a data file");
    for (size_t written = 0; written < size;) {
        const ssize_t now = write(file, bytes + written, size - written);
        FuzzCheck(now > 0, "cannot write a data file");
        written += static_cast<size_t>(now);
    }
    FuzzCheck(close(file) == 0, "cannot write a data file");
}

// What the load must make of the files, worked out with the readers on the
// bytes in memory. Owns what it decoded.
struct Expected {
    std::string failure;  // empty when the load must succeed
    Bitmap8* sprite = nullptr;
    Bitmap8* corner = nullptr;
    TileSet* tiles = nullptr;
    TileMap* map = nullptr;

    ~Expected() {
        ReleaseBitmap8(sprite);
        ReleaseBitmap8(corner);
        ReleaseTileSet(tiles);
        ReleaseTileMap(map);
    }
};

void Predict(const LoadStepInput& input, int32_t width, int32_t height, Expected* expected) {
    for (int i = 0; i < LoadStepFileCount; ++i) {
        const std::string line = std::string("cannot load \"") + LoadStepFileNames[i] + "\": ";
        if (!input.present[i]) {
            expected->failure = line + "no such file in " + ScratchPath() +
                                " (make one with: demo-assets make DIR)";
            return;
        }
        std::string reason;
        bool read = false;
        switch (i) {
            case 0:
                expected->sprite = DecodeBitmap8(input.bytes[i], input.sizes[i], &reason);
                read = expected->sprite != nullptr;
                break;
            case 1:
                expected->corner = DecodeBitmap8(input.bytes[i], input.sizes[i], &reason);
                read = expected->corner != nullptr;
                break;
            case 2: {
                AnimationStrip* strip =
                    DecodeAnimationStrip(input.bytes[i], input.sizes[i], &reason);
                read = strip != nullptr;
                ReleaseAnimationStrip(strip);
                break;
            }
            case 3: {
                uint8_t* palette = DecodePalette(input.bytes[i], input.sizes[i], &reason);
                read = palette != nullptr;
                ReleasePalette(palette);
                break;
            }
            case 4:
                expected->tiles = DecodeTileSet(input.bytes[i], input.sizes[i], &reason);
                read = expected->tiles != nullptr;
                break;
            case 5:
                expected->map = DecodeTileMap(input.bytes[i], input.sizes[i], &reason);
                read = expected->map != nullptr;
                break;
        }
        if (!read) {
            expected->failure = line + reason;
            return;
        }
    }
    std::string reason;
    if (!CheckMapAgainstTiles(*expected->map, *expected->tiles, width, height, &reason)) {
        expected->failure = std::string("cannot load \"map.bin\": ") + reason;
    }
}

// No part of a data set is in the frame driver's state.
void CheckNothingHeld(const char* what) {
    bool held = demoState.plainSprite != nullptr || demoState.mirroredSprite != nullptr ||
                demoState.cornerSprite != nullptr || demoState.rawFrames != nullptr ||
                demoState.tileSet != nullptr || demoState.tileMap != nullptr ||
                demoState.scroller != nullptr;
    for (const RleSprite* sprite : demoState.frameSprites) held |= sprite != nullptr;
    FuzzCheck(!held, what);
}

void CheckReleased() {
    FuzzCheck(running == 0, "stop left running set");
    FuzzCheck(demoState.state == Stop, "stop left its state");
    CheckNothingHeld("stop kept part of the data set");
}

// The map pixel at map coordinates (x, y), straight from the cells and tiles.
uint8_t MapPixel(const TileMap& map, const TileSet& tiles, int64_t x, int64_t y) {
    const int64_t tile = map.rows[y >> tiles.heightShift][x >> tiles.widthShift];
    const int64_t line = y & ((int64_t{1} << tiles.heightShift) - 1);
    const int64_t column = x & ((int64_t{1} << tiles.widthShift) - 1);
    return tiles.pixels[(tile << (tiles.widthShift + tiles.heightShift)) +
                        (line << tiles.widthShift) + column];
}

// Every pixel no sprite and no animation can cover shows the map at the view.
void CheckMapShows(const MemoryDisplay& screen, const Expected& expected) {
    const int32_t w = screen.width;
    const int32_t h = screen.height;
    const int32_t cornerLeft = w - expected.corner->width - 5;
    const int32_t cornerTop = h - expected.corner->height - 5;
    const int32_t cornerRight = cornerLeft + expected.corner->width;
    const int32_t cornerBottom = cornerTop + expected.corner->height;
    int32_t top = expected.sprite->height > LowestAnimationRow ? expected.sprite->height
                                                               : LowestAnimationRow;
    for (int32_t y = top; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            if (x >= cornerLeft && x < cornerRight && y >= cornerTop && y < cornerBottom) continue;
            FuzzCheck(screen.frame[int64_t{y} * w + x] ==
                          MapPixel(*expected.map, *expected.tiles, int64_t{demoState.viewX} + x,
                                   int64_t{demoState.viewY} + y),
                      "the frame does not show the map at the view");
        }
    }
}

void CheckLoaded(const MemoryDisplay& screen, const LoadStepInput& input,
                 const Expected& expected) {
    FuzzCheck(loadFailure.empty(), "a load that succeeded left a failure line");
    FuzzCheck(std::memcmp(screen.palette, input.bytes[3], PaletteBytes) == 0,
              "the display's palette is not the palette file");
    FuzzCheck(demoState.plainSprite->width == expected.sprite->width &&
                  demoState.plainSprite->height == expected.sprite->height &&
                  demoState.mirroredSprite->width == expected.sprite->width &&
                  demoState.mirroredSprite->height == expected.sprite->height,
              "the sweeping sprites are not the size of veltor.bmp");
    FuzzCheck(demoState.cornerSprite->width == expected.corner->width &&
                  demoState.cornerSprite->height == expected.corner->height,
              "the corner sprite is not the size of korea.bmp");
    FuzzCheck(demoState.scroller != nullptr, "a load that succeeded has no scroller");
    const int64_t pixelWidth = int64_t{expected.map->width} << expected.tiles->widthShift;
    const int64_t pixelHeight = int64_t{expected.map->height} << expected.tiles->heightShift;
    FuzzCheck(demoState.mapPixelWidth == pixelWidth && demoState.mapPixelHeight == pixelHeight,
              "the map's size in pixels");
    FuzzCheck(demoState.viewX == (pixelWidth - screen.width) / 2 &&
                  demoState.viewY == (pixelHeight - screen.height) / 2,
              "the view does not start centred");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const LoadStepInput files = SplitLoadStepInput(data, size);
    const int32_t width = LoadStepProgram(files.smallScreen).frameWidth;
    const int32_t height = LoadStepProgram(files.smallScreen).frameHeight;
    if (TileLinesOfFirstWindow(files, width, height) > MostTileLinesPlaced) return -1;
    if (files.sizes[4] >= 2 && files.bytes[4][0] <= 30 && files.bytes[4][1] <= 30 &&
        TileScroller::RingBytes(width, height, files.bytes[4][0], files.bytes[4][1]) >
            TileScroller::MaxRingBytes) {
        return -1;
    }

    for (int i = 0; i < LoadStepFileCount; ++i) {
        PutFile(LoadStepFileNames[i], files.bytes[i], files.sizes[i], files.present[i]);
    }

    MemoryDisplay screen(width, height);
    Expected expected;
    Predict(files, screen.width, screen.height, &expected);

    HeadlessRun run(ScratchPath(), screen);
    RunFrame();
    FuzzCheck(demoState.state == Load, "the first call did not move to Load");
    RunFrame();
    FuzzCheck(running == 1, "the load cleared running");
    FuzzCheck(screen.presentCount == 0, "the load presented a frame");
    if (expected.failure.empty()) {
        FuzzCheck(demoState.state == Run, "the load failed where the readers and checks accept");
        CheckLoaded(screen, files, expected);
        for (int frame = 1; frame <= RunFrames; ++frame) {
            FuzzCheck(run.Frame(), "the scene stopped running");
            FuzzCheck(demoState.state == Run && running == 1, "a frame without ESC ended the run");
            FuzzCheck(screen.presentCount == frame, "a frame was not presented once");
        }
        CheckMapShows(screen, expected);
        demoState.state = Stop;
    } else {
        FuzzCheck(demoState.state == Stop, "the load succeeded where a reader or check rejects");
        FuzzCheck(!loadFailure.empty() && loadFailure.find_first_of("\r\n") == std::string::npos,
                  "the failure is not one non-empty line");
        FuzzCheck(loadFailure == expected.failure, "the failure line is not the first reason");
        CheckNothingHeld("a failed load kept part of the data set");
    }
    RunFrame();
    CheckReleased();
    // A further call finds nothing to release and clears running again.
    running = 1;
    RunFrame();
    CheckReleased();
    FuzzCheck(screen.presentCount == (expected.failure.empty() ? RunFrames : 0),
              "stop presented a frame");
    return 0;
}
