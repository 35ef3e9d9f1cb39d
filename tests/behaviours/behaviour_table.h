#pragma once
// The table of the programs' behaviours (behaviours.md beside this file), as
// the suites that run the programs read it: one row per case, its name in
// backticks, what it checks, and for each platform whether it runs the case
// ("yes", or "yes: how it differs") or why it cannot ("no: why").

#include <string>
#include <vector>

enum class Platform { X11, Wine, Chromium };

struct PlatformCell {
    bool runs = false;
    std::string note;  // after "yes:" how the case differs; after "no:" why not
};

struct BehaviourRow {
    std::string name;       // the case's name, without its backticks
    std::string behaviour;  // what the case checks
    PlatformCell cells[3];  // by Platform
    int line = 0;           // in the table's file, counted from 1

    const PlatformCell& On(Platform platform) const { return cells[static_cast<int>(platform)]; }
};

// The rows of the first table in text whose header is
// "| case | behaviour | X11 | Wine | Chromium |"; the text before and after
// it is prose. False with one line "SOURCE:LINE: what is wrong" for a
// malformed row, a repeated case, a missing header or an empty table.
bool ParseBehaviourTable(const std::string& text, const std::string& source,
                         std::vector<BehaviourRow>& rows, std::string& reason);

// The same for the file at path.
bool ReadBehaviourTable(const std::string& path, std::vector<BehaviourRow>& rows,
                        std::string& reason);
