#pragma once
// What the entry point needs from the layer around WinMain. No SDL here: SDL's
// headers may rename main.

#include "platform/win32.h"

// The program's instance handle, handed to WinMain.
HINSTANCE ProgramInstance();

// Destroys every window and object left and shuts SDL down, giving the desktop
// back. Called once WinMain has returned.
void EndProgram();
