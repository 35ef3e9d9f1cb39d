#pragma once
// The input of fuzz_load_step: the six data files of the load packed into one
// byte string, with the options of the run.
//
//   offset 0   6 x uint32 little-endian: each file's length, in the load's
//              order (LoadStepFileNames); each is clamped to the bytes that
//              remain, so every input splits
//   offset 24  options: LoadStepSmallScreen, LoadStepLeaveOut(i)
//   offset 25  the files' bytes, one after another
//
// An input shorter than the header reads as if zeros followed it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/data_set_files.h"
#include "programs/program_table.h"

constexpr int LoadStepFileCount = DataSetFileCount;
constexpr size_t LoadStepHeaderBytes = 4 * LoadStepFileCount + 1;

// The names the programs read, in the order the load reads them.
inline constexpr const char* const (&LoadStepFileNames)[LoadStepFileCount] = DataSetFileNames;

// demo-gdi's smaller frame instead of demo-ddraw's.
constexpr uint8_t LoadStepSmallScreen = 1;
constexpr const ProgramDescription& LoadStepProgram(bool smallScreen) {
    return smallScreen ? GdiProgram : DirectDrawProgram;
}
// "WxH" of that program's frame, for the seeds' names.
std::string LoadStepScreenName(bool smallScreen);
// File i is left out of the directory; its bytes are still taken from the input.
constexpr uint8_t LoadStepLeaveOut(int file) { return static_cast<uint8_t>(2u << file); }

struct LoadStepInput {
    const uint8_t* bytes[LoadStepFileCount];  // into the input
    size_t sizes[LoadStepFileCount];
    bool present[LoadStepFileCount];
    bool smallScreen;
};

LoadStepInput SplitLoadStepInput(const uint8_t* data, size_t size);

std::vector<uint8_t> PackLoadStepInput(const std::vector<uint8_t> (&files)[LoadStepFileCount],
                                       uint8_t options);
