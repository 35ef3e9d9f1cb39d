#pragma once
// The scene: a four-state machine that the shell steps once per loop pass.

#include <cstdint>
#include <memory>
#include <string>

#include "assets/data_files.h"
#include "render/rle_sprite.h"
#include "scroll/tile_scroller.h"

enum FrameState : int32_t {
    Start = 0,  // the next call moves to Load
    Load = 1,   // loads the data set (app/scene.h); then Run, or Stop on the first failure
    Run = 2,    // composes and presents one frame; Stop when ESC is seen
    Stop = 3,   // releases the data set and clears running
};

// The frame driver's view of the scene. The asset fields borrow from the
// record the load step made, which the frame driver owns until the stop step;
// they are null while no data set is loaded.
struct DemoState {
    FrameState state;
    TileScroller* scroller;
    int32_t viewX;
    int32_t viewY;
    int32_t animFrame;
    int32_t sweep;
    RleSprite* plainSprite;
    RleSprite* mirroredSprite;
    RleSprite* cornerSprite;
    AnimationStrip* rawFrames;
    RleSprite* frameSprites[AnimationFrames];
    TileSet* tileSet;
    TileMap* tileMap;
    int32_t mapPixelWidth;
    int32_t mapPixelHeight;
    // Run steps composed so far: frame N here is demo-assets render --frames N.
    int64_t runFrames;
};

extern DemoState demoState;
extern int32_t running;  // starts at 1
extern uint8_t active;   // starts at 0

// Performs the step that demoState.state names, against display and input
// (app/devices.h).
void RunFrame();

struct LoadedScene;

// Between frames of a running scene: scene (complete, for display's size)
// takes the loaded scene's place, which is released; its palette is set on the
// display. The frame count, the animation, the sweep and the view are kept,
// the view clamped to the new map's arrow-key limits (one tile inside each
// edge). Nothing happens while no scene runs.
void ReplaceScene(std::unique_ptr<LoadedScene> scene);

// Composes and presents the last run frame again from demoState as it stands
// (after ReplaceScene, while no frames run), for the pointer that frame had.
// Nothing before the first run frame or while no scene runs.
void RedrawFrame();

// The directory the load step reads the six files from; empty for the current directory.
extern std::string dataDirectory;

// After a failed load: the one line that says why, without the program's name,
// for example `cannot load "map.bin": file ends after 1204 of 38404 bytes`.
// Empty while no load has failed.
extern std::string loadFailure;
