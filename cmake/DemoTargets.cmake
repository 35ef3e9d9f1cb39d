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
  demo_windows_resources(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
