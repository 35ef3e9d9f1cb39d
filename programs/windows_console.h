#pragma once
// Where the Windows programs' lines go. A program of the windowed subsystem
// gets no console of its own: started from a console, it writes to that one;
// started with its streams redirected (a shell, Wine, a test), it keeps them;
// started from Explorer, with neither, the lines it wrote to standard error
// are shown in a message box when it ends, so a failure never just vanishes.

// Before the first line is written. programName titles the message box.
void ConnectStandardStreams(const char* programName);
