#pragma once
// How a window's pictures reach the screen, and the choice between the ways.
//
//   texture  the picture goes into a streaming texture and SDL's renderer
//            scales it to the window: cheap where a GPU does the scaling.
//   surface  the layer itself converts and scales the picture into the
//            window's own surface (SDL_GetWindowSurface) in one pass, and SDL
//            hands that surface to the window system: cheaper wherever the
//            renderer would do the same work in software with more passes.
//
// DEMO_PRESENT=auto (or unset) chooses: surface when the machine has no GPU
// device at all (then no renderer is made, so OpenGL is never started: it would
// draw in software anyway, and Mesa's rasteriser crashes where an allocation
// fails instead of failing); otherwise texture when SDL's renderer is
// hardware, surface when it is SDL's software renderer or OpenGL drawn by a
// software rasteriser (Mesa's llvmpipe, softpipe, swrast), or when there is
// no renderer at all. DEMO_PRESENT=surface or texture forces one.
// DEMO_PRESENT_REPORT=1 makes the layer say on standard error which way each
// window took and why, and when the window goes, how many pictures it
// presented and how many a second.

#include <SDL.h>

#include <string>

enum class PresentPath { Texture, Surface };

enum class PathRequest { Auto, Texture, Surface };

// What DEMO_PRESENT asks for; false, with the reason, for a value it does not take.
bool RequestedPath(PathRequest* request, std::string* reason);

// Whether devices holds a GPU's device node: an entry of devices/dri (DRM,
// every open and Mesa driver) or devices/nvidiactl (NVIDIA's own driver).
// devices is "/dev" but in tests.
bool GpuDevicePresent(const char* devices);

// Whether this renderer draws on the CPU; why names the renderer either way.
bool DrawsInSoftware(SDL_Renderer* renderer, std::string* why);

const char* PathName(PresentPath path);  // "texture" or "surface"

// Whether DEMO_PRESENT_REPORT asks for the line about each window's path.
bool PathReportWanted();
