# demo_add_test(name LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT ...] [PROGRAMS ...])
# One GoogleTest executable registered with CTest under one label; under
# emscripten, where node runs it, the label is web. Each of PROGRAMS (demo-gdi,
# demo-ddraw, demo-assets) is built first, and the test knows its file as
# DEMO_GDI_PATH, DEMO_DDRAW_PATH or DEMO_ASSETS_PATH.
function(demo_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;PROGRAMS" ${ARGN})
  if(NOT TARGET GTest::gtest_main)
    demo_require_package(GTest PACKAGE libgtest-dev SETUP test)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  foreach(program ${T_PROGRAMS})
    string(REGEX REPLACE "^demo-" "" short ${program})
    string(TOUPPER ${short} short)
    target_compile_definitions(${name} PRIVATE DEMO_${short}_PATH="$<TARGET_FILE:${program}>")
    add_dependencies(${name} ${program})
  endforeach()
  if(EMSCRIPTEN)
    set(T_LABEL web)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT})
  if(T_ENVIRONMENT)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
endfunction()

# demo_add_tests(LABEL label TESTS name ... [LIBS ...] [TIMEOUT s] [ENVIRONMENT ...]):
# one test executable per name, from name.cpp of the current folder.
function(demo_add_tests)
  cmake_parse_arguments(F "" "LABEL;TIMEOUT" "TESTS;LIBS;ENVIRONMENT" ${ARGN})
  foreach(name ${F_TESTS})
    demo_add_test(${name} LABEL ${F_LABEL} SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp
                  LIBS ${F_LIBS} TIMEOUT ${F_TIMEOUT} ENVIRONMENT ${F_ENVIRONMENT})
  endforeach()
endfunction()
