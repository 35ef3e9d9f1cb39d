#pragma once
// Small data sets written into a scratch directory for the frame driver's
// tests, a display that records every call it gets, and an input device that
// answers what the test scripted for the coming frame; the scene runs on them
// as a headless run reading the scratch directory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_driver.h"
#include "app/headless_run.h"
#include "app/input_device.h"
#include "display/memory/memory_display.h"

namespace scene_fixture {

// What the six files hold. The pixel functions below fill them; every value is
// chosen so that the tests can tell the sources apart in a composed frame.
struct SceneRecipe {
    int32_t spriteWidth = 13;  // odd: the half width truncates
    int32_t spriteHeight = 5;
    int32_t cornerWidth = 7;
    int32_t cornerHeight = 9;
    uint8_t widthShift = 2;
    uint8_t heightShift = 2;
    int16_t tileCount = 8;
    int16_t mapWidth = 14;
    int16_t mapHeight = 12;
};

inline uint8_t SpritePixel(int32_t x, int32_t y) {
    return (x + y) % 4 == 0 ? 253 : static_cast<uint8_t>(10 + x);
}
inline uint8_t CornerPixel(int32_t x, int32_t y) {
    return (x == 0 && y == 0) ? 254 : static_cast<uint8_t>(30 + y);
}
// Never 0, the animation's key colour: the sprites of the frames are solid.
inline uint8_t FramePixel(int32_t frame, int32_t x, int32_t y) {
    return static_cast<uint8_t>(1 + (x + 7 * y + 51 * frame) % 255);
}
inline uint8_t TilePixel(int32_t tile, int32_t column, int32_t line) {
    return static_cast<uint8_t>(100 + tile * 16 + line * 4 + column);
}
inline int16_t MapCell(const SceneRecipe& recipe, int32_t column, int32_t row) {
    return static_cast<int16_t>((column + 3 * row) % recipe.tileCount);
}
// The map picture as the scroller must show it.
inline uint8_t MapPixel(const SceneRecipe& recipe, int32_t px, int32_t py) {
    const int32_t tw = 1 << recipe.widthShift;
    const int32_t th = 1 << recipe.heightShift;
    return TilePixel(MapCell(recipe, px / tw, py / th), px % tw, py % th);
}

inline void Put16(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
inline void Put32(std::vector<uint8_t>& out, int64_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>((value >> (8 * i)) & 0xFF));
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

template <typename PixelOf>
std::vector<uint8_t> Bmp(int32_t width, int32_t height, PixelOf pixelOf) {
    const int32_t stride = (width + 3) & ~3;
    const int64_t offBits = 14 + 40 + 256 * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, offBits + int64_t{stride} * height);
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, 40);
    Put32(out, width);
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 8);
    for (int i = 0; i < 6; ++i) Put32(out, 0);
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(0);
    }
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < stride; ++x) out.push_back(x < width ? pixelOf(x, y) : 0);
    }
    return out;
}

inline std::vector<uint8_t> TileSetBytes(const SceneRecipe& recipe) {
    std::vector<uint8_t> out{recipe.widthShift, recipe.heightShift};
    Put16(out, recipe.tileCount);
    for (int32_t t = 0; t < recipe.tileCount; ++t) {
        for (int32_t k = 0; k < (1 << recipe.heightShift); ++k) {
            for (int32_t i = 0; i < (1 << recipe.widthShift); ++i)
                out.push_back(TilePixel(t, i, k));
        }
    }
    return out;
}

inline std::vector<uint8_t> MapBytes(const SceneRecipe& recipe) {
    std::vector<uint8_t> out;
    Put16(out, recipe.mapWidth);
    Put16(out, recipe.mapHeight);
    for (int32_t r = 0; r < recipe.mapHeight; ++r) {
        for (int32_t c = 0; c < recipe.mapWidth; ++c) Put16(out, MapCell(recipe, c, r));
    }
    return out;
}

inline std::vector<uint8_t> PaletteBytes() {
    std::vector<uint8_t> out;
    for (int i = 0; i < 256; ++i) {
        out.push_back(static_cast<uint8_t>(i));
        out.push_back(static_cast<uint8_t>(255 - i));
        out.push_back(static_cast<uint8_t>(i * 7));
    }
    return out;
}

inline std::vector<uint8_t> AnimationBytes() {
    std::vector<uint8_t> out;
    for (int32_t f = 0; f < AnimationFrames; ++f) {
        for (int32_t y = 0; y < AnimationFrameHeight; ++y) {
            for (int32_t x = 0; x < AnimationFrameWidth; ++x) out.push_back(FramePixel(f, x, y));
        }
    }
    return out;
}

constexpr const char* SceneFileNames[] = {"veltor.bmp",  "korea.bmp", "rimbo.bin",
                                          "palette.bin", "tile.bin",  "map.bin"};

// A fresh directory, removed with the six files when the object goes.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/demo_app_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        path_ = made;
    }
    ~ScratchDirectory() {
        for (const char* name : SceneFileNames) std::remove(File(name).c_str());
        rmdir(path_.c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteScene(const ScratchDirectory& directory, const SceneRecipe& recipe) {
    WriteFile(directory.File("veltor.bmp"),
              Bmp(recipe.spriteWidth, recipe.spriteHeight, SpritePixel));
    WriteFile(directory.File("korea.bmp"),
              Bmp(recipe.cornerWidth, recipe.cornerHeight, CornerPixel));
    WriteFile(directory.File("rimbo.bin"), AnimationBytes());
    WriteFile(directory.File("palette.bin"), PaletteBytes());
    WriteFile(directory.File("tile.bin"), TileSetBytes(recipe));
    WriteFile(directory.File("map.bin"), MapBytes(recipe));
}

enum class Call { BeginFrame, DrawImage, DrawSprite, Present, SetPalette };

struct Recorded {
    Call call;
    int32_t x = 0;
    int32_t y = 0;
    const void* source = nullptr;  // the pixels of an image, the sprite of a sprite
    int32_t width = 0;
    int32_t height = 0;
    int8_t priority = 0;
};

// Records every call and then does what a memory display does, so the tests see
// both the calls and the frame they compose.
class RecordingDisplay : public MemoryDisplay {
public:
    RecordingDisplay(int32_t width, int32_t height) : MemoryDisplay(width, height) {}

    void BeginFrame() override {
        calls.push_back({Call::BeginFrame});
        MemoryDisplay::BeginFrame();
    }
    void DrawImage(int32_t x, int32_t y, const uint8_t* pixels, int16_t w, int16_t h,
                   int8_t priority) override {
        calls.push_back({Call::DrawImage, x, y, pixels, w, h, priority});
        MemoryDisplay::DrawImage(x, y, pixels, w, h, priority);
    }
    void DrawSprite(int32_t x, int32_t y, const RleSprite* sprite, int8_t priority) override {
        calls.push_back({Call::DrawSprite, x, y, sprite, 0, 0, priority});
        MemoryDisplay::DrawSprite(x, y, sprite, priority);
    }
    void Present() override {
        calls.push_back({Call::Present});
        MemoryDisplay::Present();
    }
    void SetPalette(const uint8_t* rgb) override {
        calls.push_back({Call::SetPalette});
        MemoryDisplay::SetPalette(rgb);
    }

    uint8_t At(int32_t x, int32_t y) const { return frame[y * width + x]; }

    std::vector<Recorded> calls;
};

// No asset of the scene is held by demoState.
inline void ExpectNoSceneHeld() {
    EXPECT_EQ(demoState.scroller, nullptr);
    EXPECT_EQ(demoState.plainSprite, nullptr);
    EXPECT_EQ(demoState.mirroredSprite, nullptr);
    EXPECT_EQ(demoState.cornerSprite, nullptr);
    EXPECT_EQ(demoState.rawFrames, nullptr);
    for (const RleSprite* sprite : demoState.frameSprites) EXPECT_EQ(sprite, nullptr);
    EXPECT_EQ(demoState.tileMap, nullptr);
    EXPECT_EQ(demoState.tileSet, nullptr);
}

constexpr int32_t Held = HeldKeyState;

// Answers each code from answers[code] (0 for codes outside), which the test
// sets before each frame, and logs the codes asked for.
class ScriptedInput : public InputDevice {
public:
    int32_t Query(int32_t code) override {
        queries.push_back(code);
        return code >= 0 && code < CodeCount ? answers[code] : 0;
    }
    void Release() {
        for (int32_t& answer : answers) answer = 0;
    }
    void Set(int32_t code, int32_t value) { answers[code] = value; }

    static constexpr int32_t CodeCount = 14;
    int32_t answers[CodeCount] = {};
    std::vector<int32_t> queries;
};

// A headless run over a recording display and a scripted input, reading a
// scratch directory.
class SceneTest : public ::testing::Test {
protected:
    void Install(int32_t width, int32_t height) {
        run.reset();  // one run at a time
        screen.reset(new RecordingDisplay(width, height));
        keys.reset(new ScriptedInput);
        run.reset(new HeadlessRun(directory.Path(), *screen, keys.get()));
    }
    void TearDown() override {
        // The run's end releases what the scene holds, however far it got.
        run.reset();
        screen.reset();
        keys.reset();
    }
    void WriteScene(const SceneRecipe& recipe) { scene_fixture::WriteScene(directory, recipe); }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        scene_fixture::WriteFile(directory.File(name), bytes);
    }
    // Runs the start and the load steps.
    void StartAndLoad() {
        RunFrame();
        RunFrame();
    }
    size_t CountOf(Call call) const {
        size_t n = 0;
        for (const Recorded& r : screen->calls) n += r.call == call ? 1 : 0;
        return n;
    }

    ScratchDirectory directory;
    std::unique_ptr<RecordingDisplay> screen;
    std::unique_ptr<ScriptedInput> keys;
    std::unique_ptr<HeadlessRun> run;
};

}  // namespace scene_fixture
