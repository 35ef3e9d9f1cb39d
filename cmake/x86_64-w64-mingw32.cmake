# 64-bit Windows (preset windows).
set(DEMO_MINGW_TRIPLE x86_64-w64-mingw32)
set(DEMO_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
