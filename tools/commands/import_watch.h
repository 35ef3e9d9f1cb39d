#pragma once
// demo-assets import --watch: imports, then imports again after every save of
// a file the last import read or looked for (the map, its tile sets, their
// sheets, the pictures, the palette), one line each: the files saved and the
// files of OUT they rewrote, or the plain import's refusal, which leaves OUT
// as it was. The folders watched are those of the last import's inputs, so a
// tile set the map starts to use is watched from the next import on.
//
// A save counts once its files have been quiet for 150 ms and none is still
// open for writing (a file held open longer than 2 s after its last write is
// taken as it is); a refusal is told only when no further save follows within
// half a second, so a file that a slow writer has only half written is never
// told as refused. Ctrl+C ends the watch with status 0.

#include "tools/commands/import_once.h"

int WatchAndImport(const ImportRequest& request);
