// The test hooks of platform/testing.h that every implementation shares;
// those that inject events or read the screen are the implementation's.

#include "platform/core/layer.h"
#include "platform/core/lifetime.h"

using layer::state;

// DestroyWindow leaves the record in the list, so this can be a window already destroyed, whose
// handle LiveWindow turns down.
HWND TestNewestWindow() { return state.windows.empty() ? nullptr : state.windows.back().get(); }

// A later call replaces the callback set before.
void TestOnPresent(std::function<void(int64_t frame)> callback) {
    state.onPresent = std::move(callback);
}

void TestOnPeek(std::function<void(int64_t peek)> callback) { state.onPeek = std::move(callback); }

void TestOnWait(std::function<void(int64_t wait)> callback) { state.onWait = std::move(callback); }

void TestFailNextLock() { state.failNextLock = true; }

void TestRefuseDisplayModes() { state.refuseDisplayModes = true; }

void TestLoseSurfaces() { layer::LoseExclusiveSurfaces(); }

void TestSetBackBufferPitch(int32_t pitch) { state.surfacePitch = pitch; }

void TestRecordFrames(FrameRecording recording) {
    state.recordFrames = recording == FrameRecording::On;
}

// Refers to the layer's own record, so a test that compares two frames has to copy the first one;
// TestCounts returns a copy.
const ShownFrame& TestLastFrame() { return state.lastFrame; }

LayerCounts TestCounts() { return state.counts; }

std::vector<PALETTEENTRY> TestLogicalPaletteEntries(HPALETTE palette) {
    return layer::LogicalPaletteEntries(palette);
}

std::vector<ULONG> TestPaletteReferences() { return layer::PaletteReferences(); }

// Ends with the same teardown as the program does, so window handles taken before it must not be
// used afterwards.
void TestResetPlatform() { EndProgram(); }
