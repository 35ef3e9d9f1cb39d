#pragma once
// The behaviours of the table (tests/behaviours/behaviours.md) by the case
// names of its rows, each a check of ProgramWindowTest that any platform's
// fixture runs.

#include <vector>

#include "tests/e2e/program_window_checks.h"

struct ProgramBehaviour {
    const char* name;  // the row's case
    void (ProgramWindowTest::*run)();
};

const std::vector<ProgramBehaviour>& ProgramBehaviours();
