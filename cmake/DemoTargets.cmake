# demo_add_library(name [EXCLUDE file ...] [LIBS ...]): one static library of
# every .cpp in the current folder but the excluded ones, included from the
# project's root. A folder without sources stops the configure step.
function(demo_add_library name)
  cmake_parse_arguments(L "" "" "EXCLUDE;LIBS" ${ARGN})
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(excluded ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${folder}/${excluded})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "${name}: no sources in ${folder}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(L_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  endif()
endfunction()

# demo_add_program(name display): the program `name` (demo-gdi, built into the
# build's top folder) from its own source in the current folder,
# <display>_program.cpp (its table entry and CreateDevices), the display
# library demo_display_<display>, the shell and the platform's entry point.
#
# Also makes demo_program_<display>: the whole program but its entry point,
# for tests and benchmarks that run its WinMain in their own process.
# Whatever links it compiles the program's own source itself, so no library
# needs the program above it.
function(demo_add_program name display)
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${display}_program.cpp)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${name}: ${source} is missing")
  endif()
  set(program demo_program_${display})
  add_library(${program} INTERFACE)
  target_sources(${program} INTERFACE ${source})
  target_link_libraries(${program} INTERFACE demo_display_${display} demo_shell demo_platform
                        demo_program_start)

  add_executable(${name})
  target_link_libraries(${name} PRIVATE ${program} demo_entry_point)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
