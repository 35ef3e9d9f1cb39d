// The soak, short: each program for 10 s under the random storm of input of
// tests/soak, the two at the same time. Each run must pass its own checks
// (frames whenever active, flat memory, ESC ending it with status 0, no
// platform object left), end without a sanitizer report, and have injected
// every kind of fault at least once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

constexpr int SoakSeconds = 10;
// A run ends a few seconds after its time at most; this bounds a hang.
constexpr Milliseconds RunLimit((SoakSeconds + 60) * 1000);

struct Soak {
    const char* program;
    const char* path;
    int faultKinds;  // full screen adds lost surfaces and failed locks
    Child child;
    std::string out;
    std::string err;
};

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string LineStarting(const std::string& text, const std::string& start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0) return line;
    return "";
}

TEST(SoakTest, BothProgramsWithstandTenSecondsOfRandomInput) {
    Soak soaks[] = {{"demo-ddraw", DEMO_SOAK_DDRAW, 12, {}, "", ""},
                    {"demo-gdi", DEMO_SOAK_GDI, 10, {}, "", ""}};
    char pattern[] = "/tmp/demo-soak-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string directory = pattern;
    for (Soak& soak : soaks) {
        LaunchOptions options;
        options.arguments = {soak.path, "--seconds", std::to_string(SoakSeconds), "--seed",
                             "20240601"};
        options.environment = ChildEnvironment({}, {});
        options.outputFile = directory + "/soak-" + soak.program + ".out";
        options.errorFile = directory + "/soak-" + soak.program + ".err";
        soak.child = StartChild(options);
        ASSERT_GE(soak.child.pid, 0) << soak.path;
    }
    for (Soak& soak : soaks) {
        SCOPED_TRACE(soak.program);
        const bool ended = WaitForExit(soak.child, RunLimit);
        if (!ended) KillGroup(soak.child);
        soak.out = ReadWhole(directory + "/soak-" + soak.program + ".out");
        soak.err = ReadWhole(directory + "/soak-" + soak.program + ".err");
        std::printf("%s", soak.out.c_str());
        ASSERT_TRUE(ended) << soak.program << " still ran after " << RunLimit.count() << " ms";
        EXPECT_TRUE(ExitedWith(soak.child, 0)) << DescribeStatus(soak.child) << "\n" << soak.err;
        // The sanitizers write their reports here, and nothing else does.
        EXPECT_EQ(soak.err, "");
        const std::string prefix = std::string(soak.program) + ": ";
        EXPECT_NE(LineStarting(soak.out, prefix + "soak passed"), "") << soak.out;

        const std::string summary = LineStarting(soak.out, prefix + std::to_string(SoakSeconds));
        const size_t shown = summary.find(" frames shown");
        ASSERT_NE(shown, std::string::npos) << soak.out;
        const size_t number = summary.rfind(' ', shown - 1) + 1;
        EXPECT_GE(std::stoll(summary.substr(number, shown - number)), 100) << summary;

        // "key presses 1203, ..., focus bursts 60 (210 losses), ...": every
        // kind's first number.
        std::string faults = LineStarting(soak.out, prefix + "faults injected: ");
        ASSERT_NE(faults, "") << soak.out;
        faults = faults.substr(prefix.size() + std::string("faults injected: ").size()) + ", ";
        int kinds = 0;
        for (size_t start = 0, end; (end = faults.find(", ", start)) != std::string::npos;
             start = end + 2) {
            const std::string kind = faults.substr(start, end - start);
            const size_t digits = kind.find_first_of("0123456789");
            ASSERT_NE(digits, std::string::npos) << kind;
            ++kinds;
            EXPECT_GT(std::stoll(kind.substr(digits)), 0) << "none of these: " << kind;
        }
        EXPECT_EQ(kinds, soak.faultKinds) << faults;
    }
    if (!HasFailure()) {
        for (const Soak& soak : soaks) {
            std::remove((directory + "/soak-" + soak.program + ".out").c_str());
            std::remove((directory + "/soak-" + soak.program + ".err").c_str());
        }
        rmdir(directory.c_str());
    }
}

}  // namespace
