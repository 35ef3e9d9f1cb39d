#include "app/frame_driver.h"

#include <algorithm>

#include "app/devices.h"
#include "app/input_device.h"
#include "app/scene.h"
#include "base/out_of_memory.h"

DemoState demoState;
int32_t running = 1;
uint8_t active = 0;
std::string dataDirectory;
std::string loadFailure;

namespace {

// What demoState's asset fields borrow from, between a load that succeeded
// and the stop step. A plain pointer, so that nothing runs for it after
// WinMain returns: a program that ends on the quit message skips the stop
// step and leaves the scene's memory to the system, as it always has.
LoadedScene* loadedScene = nullptr;

constexpr int32_t ScrollStep = 3;

constexpr int8_t MapPriority = 0;
constexpr int8_t PlainSpritePriority = 1;
constexpr int8_t BlockFirstPriority = 47;  // column k of the block draws at 47 + k
constexpr int8_t RawFramePriority = 50;
constexpr int8_t MirroredSpritePriority = 100;
constexpr int8_t CornerSpritePriority = 127;

constexpr int32_t RawFrameX = 50;
constexpr int32_t RawFrameY = 50;
constexpr int32_t CornerMargin = 5;

constexpr int32_t BlockColumns = 7;
constexpr int32_t BlockRows = 3;
constexpr int32_t BlockLeftOfPointer = 205;
constexpr int32_t BlockAbovePointer = 100;
constexpr int32_t BlockColumnStep = 60;
constexpr int32_t BlockRowStep = 70;

// Points demoState's asset fields at scene's parts, or clears them for null.
void ShowScene(const LoadedScene* scene) {
    DemoState& state = demoState;
    state.scroller = scene ? scene->scroller : nullptr;
    state.plainSprite = scene ? scene->plainSprite : nullptr;
    state.mirroredSprite = scene ? scene->mirroredSprite : nullptr;
    state.cornerSprite = scene ? scene->cornerSprite : nullptr;
    state.rawFrames = scene ? scene->rawFrames : nullptr;
    for (int32_t i = 0; i < AnimationFrames; ++i)
        state.frameSprites[i] = scene ? scene->frameSprites[i] : nullptr;
    state.tileSet = scene ? scene->tileSet : nullptr;
    state.tileMap = scene ? scene->tileMap : nullptr;
    state.mapPixelWidth = scene ? scene->mapPixelWidth : 0;
    state.mapPixelHeight = scene ? scene->mapPixelHeight : 0;
}

void ReleaseLoadedScene() {
    ShowScene(nullptr);
    delete loadedScene;
    loadedScene = nullptr;
}

void LoadStep() {
    const OutOfMemoryTask task("loading the data set");
    loadFailure.clear();
    ReleaseLoadedScene();
    loadedScene = LoadScene(dataDirectory, display->width, display->height, &loadFailure).release();
    if (loadedScene == nullptr) {
        demoState.state = Stop;
        return;
    }
    display->SetPalette(loadedScene->palette);
    ShowScene(loadedScene);
    // The map's checks keep the centred start and the arrow-key limits inside
    // the map.
    demoState.viewX = (demoState.mapPixelWidth - display->width) / 2;
    demoState.viewY = (demoState.mapPixelHeight - display->height) / 2;
    demoState.state = Run;
}

// The pointer the last run step composed its frame for.
int32_t framePointerX = 0;
int32_t framePointerY = 0;

void ComposeFrame(int32_t mx, int32_t my);

void RunStep() {
    DemoState& scene = demoState;
    const int32_t screenWidth = display->width;
    const int32_t screenHeight = display->height;
    const int32_t tileWidth = 1 << scene.tileSet->widthShift;
    const int32_t tileHeight = 1 << scene.tileSet->heightShift;

    const int32_t mx = input->Query(MouseX);
    const int32_t my = input->Query(MouseY);
    // Each key works on the result of the one before, so LEFT and RIGHT held
    // together next to the left limit end 3 pixels right of it.
    if (input->Query(KeyLeft) != 0) scene.viewX = std::max(scene.viewX - ScrollStep, tileWidth);
    if (input->Query(KeyRight) != 0) {
        scene.viewX =
            std::min(scene.viewX + ScrollStep, scene.mapPixelWidth - tileWidth - screenWidth);
    }
    if (input->Query(KeyUp) != 0) scene.viewY = std::max(scene.viewY - ScrollStep, tileHeight);
    if (input->Query(KeyDown) != 0) {
        scene.viewY =
            std::min(scene.viewY + ScrollStep, scene.mapPixelHeight - tileHeight - screenHeight);
    }
    scene.animFrame = (scene.animFrame + 1) % AnimationFrames;
    // ESC's own frame is still composed and presented.
    if (input->Query(KeyEscape) != 0) scene.state = Stop;
    scene.sweep = (scene.sweep + 1) % (2 * screenWidth);
    ++scene.runFrames;
    framePointerX = mx;
    framePointerY = my;
    ComposeFrame(mx, my);
}

// Composes and presents the frame of demoState as it stands, the block of
// animations placed for the pointer at (mx, my).
void ComposeFrame(int32_t mx, int32_t my) {
    const DemoState& scene = demoState;
    const int32_t screenWidth = display->width;
    const int32_t screenHeight = display->height;

    display->BeginFrame();
    scene.scroller->ScrollTo(scene.viewX, scene.viewY);
    for (int32_t r = 0; r < screenHeight; ++r) {
        display->DrawImage(0, r, scene.scroller->TakeViewRow(), static_cast<int16_t>(screenWidth),
                           1, MapPriority);
    }

    const int32_t fold = scene.sweep < screenWidth ? scene.sweep : 2 * screenWidth - scene.sweep;
    display->DrawSprite(fold - scene.mirroredSprite->width / 2, 0, scene.mirroredSprite,
                        MirroredSpritePriority);
    display->DrawSprite(screenWidth - scene.plainSprite->width / 2 - fold, 0, scene.plainSprite,
                        PlainSpritePriority);
    display->DrawSprite(screenWidth - scene.cornerSprite->width - CornerMargin,
                        screenHeight - scene.cornerSprite->height - CornerMargin,
                        scene.cornerSprite, CornerSpritePriority);
    display->DrawImage(RawFrameX, RawFrameY, scene.rawFrames->frames[scene.animFrame],
                       AnimationFrameWidth, AnimationFrameHeight, RawFramePriority);

    const RleSprite* blockSprite = scene.frameSprites[scene.animFrame];
    for (int32_t k = 0; k < BlockColumns; ++k) {
        for (int32_t j = 0; j < BlockRows; ++j) {
            display->DrawSprite(mx - BlockLeftOfPointer + BlockColumnStep * k,
                                my - BlockAbovePointer + BlockRowStep * j, blockSprite,
                                static_cast<int8_t>(BlockFirstPriority + k));
        }
    }
    display->Present();
}

void StopStep() {
    ReleaseLoadedScene();
    running = 0;
}

}  // namespace

void ReplaceScene(std::unique_ptr<LoadedScene> scene) {
    if (demoState.state != Run || scene == nullptr) return;
    ReleaseLoadedScene();
    loadedScene = scene.release();
    display->SetPalette(loadedScene->palette);
    ShowScene(loadedScene);
    DemoState& state = demoState;
    const int32_t tileWidth = 1 << state.tileSet->widthShift;
    const int32_t tileHeight = 1 << state.tileSet->heightShift;
    // The map's checks keep each lower limit at or below its upper one.
    state.viewX = std::max(tileWidth, std::min(state.viewX, state.mapPixelWidth - tileWidth -
                                                                display->width));
    state.viewY = std::max(tileHeight, std::min(state.viewY, state.mapPixelHeight - tileHeight -
                                                                 display->height));
}

void RedrawFrame() {
    if (demoState.state != Run || demoState.runFrames == 0) return;
    ComposeFrame(framePointerX, framePointerY);
}

void RunFrame() {
    switch (demoState.state) {
        case Start:
            demoState.state = Load;
            return;
        case Load:
            LoadStep();
            return;
        case Run:
            RunStep();
            return;
        case Stop:
            StopStep();
            return;
    }
    // Any other value: nothing at all.
}
