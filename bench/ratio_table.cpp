/*
 * Gathers the time of each benchmark as Google Benchmark reports it and prints them afterwards as
 * ratios. ReportRuns stores nanoseconds under the registered name, TimeOf picks the median or else
 * the best run, and Print and WriteSeries split the names to find which times belong together. A
 * time of 0 stands for "not measured" throughout, so both outputs cope with benchmarks that were
 * filtered out.
 */
#include "bench/ratio_table.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

struct NameParts {
    std::string family;
    std::string method;
    std::string argument;  // empty when the name has none
};

// Overdraw/span/400 gives Overdraw, span and 400, while Scroll/floor leaves the argument empty.
// Slashes after the second stay in the argument.
NameParts Split(const std::string& name) {
    NameParts parts;
    const size_t first = name.find('/');
    if (first == std::string::npos) {
        parts.family = name;
        return parts;
    }
    parts.family = name.substr(0, first);
    const size_t second = name.find('/', first + 1);
    if (second == std::string::npos) {
        parts.method = name.substr(first + 1);
    } else {
        parts.method = name.substr(first + 1, second - first - 1);
        parts.argument = name.substr(second + 1);
    }
    return parts;
}

std::string Join(const NameParts& parts, const std::string& method) {
    std::string name = parts.family + "/" + method;
    if (!parts.argument.empty()) name += "/" + parts.argument;
    return name;
}

}  // namespace

// Colour codes are used on a terminal and left out when the output goes to a file or pipe.
RatioTable::RatioTable(std::vector<PeerRule> rules)
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular),
      rules(std::move(rules)) {}

void RatioTable::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Skipped before the name is noted, so a benchmark with nothing but errors gets no row.
        if (run.error_occurred) {
            ++errors;
            continue;
        }
        const std::string name = run.run_name.function_name;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        // The multiplier is the number of units in a second: 12.5 microseconds become 12.5 * 1e9 /
        // 1e6 = 12500 ns.
        const double nanoseconds =
            run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // Mean, deviation and other aggregates must not reach best, where a small deviation would
        // pass for a fast run.
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") medians[name] = nanoseconds;
            continue;
        }
        auto found = best.find(name);
        if (found == best.end() || nanoseconds < found->second) best[name] = nanoseconds;
    }
}

double RatioTable::TimeOf(const std::string& name) const {
    auto median = medians.find(name);
    if (median != medians.end()) return median->second;
    auto found = best.find(name);
    return found == best.end() ? 0 : found->second;
}

// Names from order that were never measured are dropped, so a filtered run prints no empty rows.
std::vector<std::string> RatioTable::Rows() const {
    std::vector<std::string> rows;
    for (const std::string& name : order) {
        if (std::find(names.begin(), names.end(), name) != names.end()) rows.push_back(name);
    }
    for (const std::string& name : names) {
        if (std::find(rows.begin(), rows.end(), name) == rows.end()) rows.push_back(name);
    }
    return rows;
}

void RatioTable::Print() const {
    if (names.empty()) return;
    std::printf("\n%-32s %14s   %-26s %8s %9s\n", "benchmark", "median", "peer", "x peer",
                "x floor");
    std::string family;
    for (const std::string& name : Rows()) {
        const NameParts parts = Split(name);
        if (parts.family != family && !family.empty()) std::printf("\n");
        family = parts.family;
        const double time = TimeOf(name);
        std::string peerName;
        double peer = 0;
        double floor = 0;
        for (const PeerRule& rule : rules) {
            if (rule.family != parts.family) continue;
            // The peer and the floor get no peer column: in Overdraw, span and naive are set
            // against sdl, while sdl itself shows just its ratio to the floor.
            if (parts.method != rule.peer && (rule.floor.empty() || parts.method != rule.floor)) {
                peerName = Join(parts, rule.peer);
                peer = TimeOf(peerName);
            }
            if (!rule.floor.empty() && parts.method != rule.floor) {
                floor = TimeOf(Join(parts, rule.floor));
                // Scroll names carry a path but their floor does not, so the first lookup yields 0
                // and this one finds Scroll/floor.
                if (floor == 0) floor = TimeOf(parts.family + "/" + rule.floor);
            }
        }
        std::printf("%-32s %11.2f us   ", name.c_str(), time / 1000);
        // A peer of 0 was not measured; blanks of the same width avoid the division and keep the
        // floor column in line.
        if (peer > 0) {
            std::printf("%-26s %8.2f", peerName.c_str(), time / peer);
        } else {
            std::printf("%-26s %8s", "", "");
        }
        if (floor > 0) std::printf(" %9.2f", time / floor);
        std::printf("\n");
    }
}

bool RatioTable::WriteSeries(const std::string& family, const std::vector<std::string>& methods,
                             const std::string& fileName) const {
    FILE* file = std::fopen(fileName.c_str(), "w");
    if (file == nullptr) return false;
    std::fprintf(file, "# %s: median ns per frame\n# argument", family.c_str());
    for (const std::string& method : methods) std::fprintf(file, " %s", method.c_str());
    std::fprintf(file, "\n");
    std::vector<std::string> arguments;
    for (const std::string& name : Rows()) {
        const NameParts parts = Split(name);
        // Overdraw/span/25 and Overdraw/sdl/25 share one line, so each argument is taken once.
        if (parts.family == family && !parts.argument.empty() &&
            std::find(arguments.begin(), arguments.end(), parts.argument) == arguments.end())
            arguments.push_back(parts.argument);
    }
    for (const std::string& argument : arguments) {
        std::fprintf(file, "%s", argument.c_str());
        for (const std::string& method : methods)
            std::fprintf(file, " %.0f", TimeOf(family + "/" + method + "/" + argument));
        std::fprintf(file, "\n");
    }
    // Buffered text may be written as late as the close, so its result counts too.
    return std::fclose(file) == 0;
}
