# Sourced by the scripts that build: CMake's builds and CTest use every core
# unless the caller chose a number, e.g. CMAKE_BUILD_PARALLEL_LEVEL=2 on a
# shared machine (CTest follows it unless CTEST_PARALLEL_LEVEL is set too).
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$CMAKE_BUILD_PARALLEL_LEVEL}
export CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
