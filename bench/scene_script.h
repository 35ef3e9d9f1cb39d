#pragma once
// The demo's scene as the frame driver's run step composes it, written out
// once so that every method of a benchmark draws exactly the same frames, as
// the scripted user of app/scene_motion.h moves it.
//
// A frame is the map (priority 0, first) and then a list of draws in the frame
// driver's order; benchmarks that add extra sprites append them after it.
// Every slot of the list keeps its object's priority from frame to frame, so a
// painter's order worked out once holds for every frame.

#include <cstdint>
#include <vector>

#include "app/scene_motion.h"
#include "bench/bench_assets.h"

// What a draw shows; the methods keep one representation of each.
enum SceneObject : int16_t {
    MirroredObject = 0,
    PlainObject = 1,
    CornerObject = 2,
    RawFrameObject = 3,                                    // + the animation frame; drawn whole
    FrameSpriteObject = RawFrameObject + AnimationFrames,  // + the animation frame; keyed
    SceneObjects = FrameSpriteObject + AnimationFrames,
};

struct SceneDraw {
    int32_t x;
    int32_t y;
    int8_t priority;
    int16_t object;
};

// The picture behind each object, unencoded.
PlainPicture PictureOf(const BenchAssets& assets, int32_t object);
// The run-length sprite of a keyed object; null for the raw frames.
const RleSprite* SpriteOf(const BenchAssets& assets, int32_t object);

// The benchmarks' scripted user (app/scene_motion.h) over their data set.
SceneMotion MotionOver(const BenchAssets& assets, int32_t width, int32_t height);

// The draws of each frame after the map: the frame driver's 25, then extra
// 51 x 62 animation sprites at fixed pseudo-random places and priorities (0 to
// 127) over the map, each showing its own frame advanced by the animation
// counter. The lists are made at load, one per animation frame, so a frame
// costs the same small step whatever the number of extras.
class SceneDrawLists {
public:
    SceneDrawLists(const BenchAssets& assets, int32_t width, int32_t height, int32_t extras);
    // The frame the motion stands at; valid until the next call.
    const std::vector<SceneDraw>& For(const SceneMotion& motion);

    int32_t pointerX;  // the pointer rests at the screen's centre
    int32_t pointerY;

private:
    std::vector<SceneDraw> lists[AnimationFrames];
    int32_t sweepingWidth;
};

// Indices of draws in a painter's order: by priority, stable, so that the
// later draw comes later among equals.
std::vector<int32_t> PaintersOrder(const std::vector<SceneDraw>& draws);
