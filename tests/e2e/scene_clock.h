#pragma once
// Which frame of the running scene a picture shows, read from the picture
// itself rather than from any clock or counter of the program: the frame
// driver advances the sweep by one a frame, modulo twice the frame's width,
// and the animation by one, modulo ten; the view and the pointer stay where
// the test put them. The two sweeping sprites stand at the sweep's fold
// (the sweep itself up to the frame's width, then back), so their places in
// the top band give the fold; the animation frame at (50, 50), where nothing
// above it covers it, gives the frame number modulo ten. Together they give
// the frame number modulo the sweep's period, up to the one ambiguity the
// picture cannot tell: sweeps s and 2 x width - s show the same fold, and when
// s is a multiple of five their animation frames agree too, so both pictures
// are one and the same.

#include <cstdint>
#include <vector>

#include "tests/e2e/scene_reference.h"
#include "tests/e2e/screen_checks.h"

// Frames of the scene are periodic: frame n and frame n + ScenePeriod show the
// same picture for the same view and pointer.
int64_t ScenePeriod(int32_t frameWidth);

// The frame numbers n, 1 <= n <= ScenePeriod(shown.width), whose sweep and
// animation frame shown could show with the view at view and the pointer at
// (mouseX, mouseY): one, two when the picture cannot tell them apart, none
// when the sweeping sprites stand nowhere the scene puts them.
std::vector<int64_t> FrameNumbersShown(const SceneData& scene, const RgbImage& shown,
                                       ViewPosition view, int32_t mouseX, int32_t mouseY);
