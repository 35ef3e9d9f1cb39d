#pragma once
// What the entry point needs from the layer around WinMain. No system header
// here: SDL's headers may rename main.

#include "platform/win32.h"

// The program's instance handle, handed to WinMain.
HINSTANCE ProgramInstance();

// The name that the layer's own lines on standard error start with, set by
// the entry point; the executable's file name until then.
void NameProgram(const char* name);
const char* ProgramName();

// How the window made last presents its pictures, in the implementation's
// own word ("surface" or "texture" over SDL, platform/sdl/present_path.h);
// empty before the first window.
const char* PresentPathInUse();

// Destroys every window and object left and shuts the system's side down,
// giving the desktop back. Called once WinMain has returned.
void EndProgram();
