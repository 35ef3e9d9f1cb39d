#pragma once
// One import of a Tiled scene into OUT: the function that a plain import runs
// once and import --watch runs after every save.

#include <string>
#include <vector>

#include "tools/exchange/scene_import.h"

struct ImportRequest {
    // As given: an empty picture or palette is looked for beside the map at
    // each import (a PNG, else a BMP; palette.gpl), so a file added later counts.
    ImportSources sources;
    std::string outDirectory;
    bool force = false;
};

struct ImportOutcome {
    bool imported = false;                 // OUT holds this import's set
    std::string reason;                    // when not: the one-line refusal
    std::vector<std::string> rewritten;    // names of OUT's files whose bytes changed
    std::vector<std::string> warnings;
    std::vector<std::string> inputs;       // every path read or looked for, in order
};

// Imports the scene and replaces OUT's set as one (tools/commands/data_stamp.h),
// also when no file's bytes change (the write also clears what a killed
// writer left): OUT is the old set or the new one, and a refusal leaves it as
// it was.
ImportOutcome ImportOnce(const ImportRequest& request);
