# 32-bit Windows, the original's target (preset windows-i686).
set(DEMO_MINGW_TRIPLE i686-w64-mingw32)
set(DEMO_MINGW_PROCESSOR X86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
