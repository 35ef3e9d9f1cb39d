# What a configuration needs from the machine. A find that fails stops the
# configure with one line naming the Debian package and the setup command
# that installs it; tests/scripts checks that setup.sh installs each package
# named here for the configuration named with it.
#
#   demo_require_package(NAME [COMPONENTS ...] PACKAGE debian-package SETUP run|test|bench|windows|web)
#   demo_require_program(VAR program PACKAGE debian-package SETUP run|test|bench|windows|web)

function(demo_require_failed what package setup)
  message(FATAL_ERROR "${what} is missing: install the Debian package ${package}, "
                      "as scripts/setup.sh ${setup} does")
endfunction()

# A macro: find_package's results belong to the calling directory.
macro(demo_require_package name)
  cmake_parse_arguments(demo_require "" "PACKAGE;SETUP" "COMPONENTS" ${ARGN})
  if(demo_require_COMPONENTS)
    find_package(${name} QUIET COMPONENTS ${demo_require_COMPONENTS})
  else()
    find_package(${name} QUIET)
  endif()
  if(NOT ${name}_FOUND)
    demo_require_failed("${name}" "${demo_require_PACKAGE}" "${demo_require_SETUP}")
  endif()
endmacro()

function(demo_require_program var program)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "PACKAGE;SETUP" "")
  find_program(${var} ${program})
  if(NOT ${var})
    demo_require_failed("${program}" "${arg_PACKAGE}" "${arg_SETUP}")
  endif()
endfunction()

# For a library that a find module makes optional, such as an X extension.
function(demo_require_target target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PACKAGE;SETUP" "")
  if(NOT TARGET ${target})
    demo_require_failed("${target}" "${arg_PACKAGE}" "${arg_SETUP}")
  endif()
endfunction()
