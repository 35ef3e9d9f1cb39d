#pragma once
// The checks that make a benchmark's figures comparable: every method draws
// the same frame, byte for byte. Each returns an empty string when it holds,
// otherwise where it first fails. Frames are compared at the start, around
// every turn of the view and now and then in between, until the view has
// turned on both axes; frames in between are only stepped.

#include <cstdint>
#include <string>

#include "bench/bench_assets.h"
#include "bench/scroll_methods.h"

// span, sdl and naive over the scene with `extras` extra sprites.
std::string CheckSceneMethods(const BenchAssets& assets, int32_t width, int32_t height,
                              int32_t extras);

// The benchmarks' scene against the frame driver itself: RunFrame on a
// memory display, loading the files of dataDirectory, with the user holding
// the keys the script says, against the span method frame by frame.
std::string CheckAgainstFrameDriver(const BenchAssets& assets, const std::string& dataDirectory,
                                    int32_t width, int32_t height);

// The scroller's rows against the redrawn frame along path.
std::string CheckScrollMethods(const BenchAssets& assets, int32_t width, int32_t height,
                               ScrollPath path);
