#pragma once
// The X server going away under a running program. Xlib cannot go on after a
// broken connection, and its own last words do not name the program.

// Once SDL's x11 driver has opened the display: a lost connection then writes
// `NAME: lost the connection to the display ":N"` to standard error and ends
// the process with status 1 at once, without returning into Xlib.
void WatchX11Connection();
