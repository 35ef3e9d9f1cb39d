#pragma once
// F12: the frame shown saved as an 8-bit PNG with its palette.

#include "render/span_display.h"

// The frame display shows (SpanDisplay::CopyShownFrame), written whole or not
// at all under the first free name of pALISTO-0001.png .. pALISTO-9999.png in
// shellSettings.saveDirectory (app/shell.h; empty for the current directory,
// which the line then names so), never over a file. One line
// starting with the program's name: where it went on standard output, or why
// not on standard error. Only on a press: it allocates and writes a file.
void SaveShownFrame(const SpanDisplay& display);
