#pragma once
// DirectDraw's result codes in words: the name the system's headers give a
// code, and its value, so that every failure of a DirectDraw call can say
// which it was.

#include <string>

#include "platform/ddraw.h"

// "DDERR_UNSUPPORTEDMODE", or null for a code without a name here.
const char* DirectDrawResultName(HRESULT result);

// "SetDisplayMode failed with DDERR_UNSUPPORTEDMODE (0x8876024E)", the name
// left out for a code without one; then ": " and the system's own reason
// (GetLastPlatformError) when it gives one.
std::string DirectDrawFailure(const char* call, HRESULT result);
