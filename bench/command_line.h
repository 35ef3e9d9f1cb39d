#pragma once
// The benchmarks' own flags, taken out of argv before Google Benchmark sees it.

#include <string>

// Takes every --NAME=VALUE out of argv and returns the last VALUE; empty when
// absent.
std::string TakeFlag(int* argc, char** argv, const char* name);
