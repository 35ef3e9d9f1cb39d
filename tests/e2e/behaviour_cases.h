#pragma once
// A suite's cases of the table: for every row and every program one
// GoogleTest case, Behaviours.ROW/PROGRAM, that runs the row's behaviour on
// the suite's fixture, or skips with the platform's reason where its cell
// says no. A row that no behaviour implements fails, as does a behaviour
// that no row names, and a table that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/behaviours/behaviour_table.h"
#include "tests/e2e/program_behaviours.h"
#include "tests/e2e/program_window_checks.h"

// A case that fails with one message, for what the table gets wrong.
class TableProblem : public ::testing::Test {
public:
    explicit TableProblem(std::string problem) : problem(std::move(problem)) {}
    void TestBody() override { FAIL() << problem; }

private:
    std::string problem;
};

// The row's case for one program on Fixture, a default-constructible
// fixture of the platform.
template <class Fixture>
class TableCase final : public Fixture {
public:
    TableCase(const Program& program, const PlatformCell& cell, const ProgramBehaviour& behaviour)
        : program(program), cell(cell), behaviour(behaviour) {}

    const Program& Param() const override { return program; }

    void SetUp() override {
        if (!cell.runs) GTEST_SKIP() << cell.note;
        started = true;
        Fixture::SetUp();
    }
    void TearDown() override {
        if (started) Fixture::TearDown();
    }
    void TestBody() override { (this->*behaviour.run)(); }

private:
    const Program program;
    const PlatformCell cell;
    const ProgramBehaviour behaviour;
    bool started = false;
};

// Registers the table's cases of platform for the programs, on Fixture. Call
// before RUN_ALL_TESTS (a static initialiser of the suite will do).
template <class Fixture>
bool RegisterBehaviourCases(Platform platform, const std::vector<Program>& programs) {
    const char* const suiteName = "Behaviours";
    std::vector<BehaviourRow> rows;
    std::string reason;
    if (!ReadBehaviourTable(DEMO_BEHAVIOURS_TABLE, rows, reason)) {
        ::testing::RegisterTest(
            suiteName, "Table", nullptr, nullptr, __FILE__, __LINE__,
            [reason]() -> ::testing::Test* { return new TableProblem(reason); });
        return false;
    }
    for (const ProgramBehaviour& behaviour : ProgramBehaviours()) {
        bool named = false;
        for (const BehaviourRow& row : rows) named = named || row.name == behaviour.name;
        if (named) continue;
        const std::string problem = std::string("the behaviour \"") + behaviour.name +
                                    "\" is in no row of " DEMO_BEHAVIOURS_TABLE;
        ::testing::RegisterTest(
            suiteName, behaviour.name, nullptr, nullptr, __FILE__, __LINE__,
            [problem]() -> ::testing::Test* { return new TableProblem(problem); });
    }
    for (const BehaviourRow& row : rows) {
        const ProgramBehaviour* found = nullptr;
        for (const ProgramBehaviour& behaviour : ProgramBehaviours())
            if (row.name == behaviour.name) found = &behaviour;
        for (const Program& program : programs) {
            // "scene/gdi", "scene/ddraw".
            const std::string name = row.name + "/" + std::string(program.name).substr(5);
            if (found == nullptr) {
                const std::string problem = std::string(DEMO_BEHAVIOURS_TABLE ":") +
                                            std::to_string(row.line) +
                                            ": no behaviour implements `" + row.name + "`";
                ::testing::RegisterTest(
                    suiteName, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                    [problem]() -> ::testing::Test* { return new TableProblem(problem); });
                continue;
            }
            const ProgramBehaviour behaviour = *found;
            const PlatformCell cell = row.On(platform);
            ::testing::RegisterTest(suiteName, name.c_str(), nullptr, program.name,
                                    DEMO_BEHAVIOURS_TABLE, row.line,
                                    [program, cell, behaviour]() -> ::testing::Test* {
                                        return new TableCase<Fixture>(program, cell, behaviour);
                                    });
        }
    }
    return true;
}
