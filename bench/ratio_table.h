#pragma once
// The console report as usual, then one table of every benchmark's median
// beside its peer and its floor, all measured in the same run. Names are
// Family/method[/argument]; a method's peer and floor are the same family
// and argument with the method named by PeerRule (or Family/floor when the
// floor takes no argument). Without repetitions the best run stands in for
// the median. A benchmark is named by the name it was registered with, without
// the suffixes Google Benchmark adds (manual_time, iterations).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct PeerRule {
    std::string family;
    std::string peer;   // the method each other method is set against, e.g. "sdl"
    std::string floor;  // e.g. "floor"; empty when the family has none
};

class RatioTable : public benchmark::ConsoleReporter {
public:
    explicit RatioTable(std::vector<PeerRule> rules);

    // The order of the table's rows (the order of registration, say); names
    // not listed follow in the order first reported. Repetitions may come
    // interleaved at random, so the order reported means little.
    void SetOrder(std::vector<std::string> order) { this->order = std::move(order); }

    void ReportRuns(const std::vector<Run>& runs) override;

    // The table, on standard output.
    void Print() const;

    // One line per argument of family, in the order first measured: the
    // argument, then the median in nanoseconds of each of methods (0 for one
    // that did not run). For plotting.
    bool WriteSeries(const std::string& family, const std::vector<std::string>& methods,
                     const std::string& fileName) const;

    // Benchmarks that reported an error (a failed equality check among them).
    int Errors() const { return errors; }

private:
    double TimeOf(const std::string& name) const;

    std::vector<std::string> Rows() const;

    std::vector<PeerRule> rules;
    std::vector<std::string> order;
    std::vector<std::string> names;  // in the order first reported
    std::map<std::string, double> best;
    std::map<std::string, double> medians;
    int errors = 0;
};
