#pragma once
// The programs' own keys, which are not the scene's: the shell reads them on
// every pass of its loop while the program is active, so they are the same on
// every platform: GetAsyncKeyState (presses since the last pass merged into
// one), and for F12 every press counted from its WM_KEYDOWN messages, which
// the window procedure hands over.

#include "platform/win32.h"
#include "render/span_display.h"

// P: no frame runs while it is set; the picture stays and the loop waits.
extern bool scenePaused;

// A WM_KEYDOWN the window procedure received: one of F12 that is not a
// repeat counts one press.
void CountShellKeyMessage(WPARAM wParam, LPARAM lParam);

// P pauses or resumes; F12 saves the frame display shows (app/frame_save.h),
// once for every press counted since the last pass;
// while paused, ESC ends the scene as the frame driver would (its Stop step,
// which clears running); while not, F2 steps the view (app/live_view.h).
// A press of F2 during a pause waits for the resume.
void HandleShellKeys(SpanDisplay& display);
