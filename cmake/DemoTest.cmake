# demo_add_test(name LABEL label SOURCES ... [LIBS ...] [ENVIRONMENT ...])
# One GoogleTest executable registered with CTest under one label; under
# emscripten, where node runs it, the label is web.
function(demo_add_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  if(NOT TARGET GTest::gtest_main)
    demo_require_package(GTest PACKAGE libgtest-dev SETUP test)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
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

# demo_add_test_folder(LABEL label LIBS ... [EXCLUDE file ...]): one test
# executable per *_test.cpp of the current folder but the excluded ones,
# named after the file.
function(demo_add_test_folder)
  cmake_parse_arguments(F "" "LABEL;TIMEOUT" "LIBS;ENVIRONMENT;EXCLUDE" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(excluded ${F_EXCLUDE})
    list(REMOVE_ITEM tests ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    demo_add_test(${name} LABEL ${F_LABEL} SOURCES ${test} LIBS ${F_LIBS}
                  TIMEOUT ${F_TIMEOUT} ENVIRONMENT ${F_ENVIRONMENT})
  endforeach()
endfunction()
