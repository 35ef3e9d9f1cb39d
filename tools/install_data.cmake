# The installation's data step, included by cmake --install with TOOL (the
# built demo-assets) and DIR (where the default set goes, under the prefix
# unless absolute).
#
# The set is made afresh by the tool rather than copied from build/data: that
# folder may hold a user's edited set, frames F12 saved, anything, and what an
# installation holds is the default set's six files alone. --force, since an
# installation replaces what it installed before; the stamp is the build
# tree's own record of what the tool made and is not installed.
if(NOT IS_ABSOLUTE "${DIR}")
  set(DIR "${CMAKE_INSTALL_PREFIX}/${DIR}")
endif()
set(DIR "$ENV{DESTDIR}${DIR}")
message(STATUS "Installing the default data set: ${DIR}")
execute_process(COMMAND "${TOOL}" make "${DIR}" --force
                RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE line)
if(NOT status EQUAL 0)
  string(STRIP "${line}" line)
  message(FATAL_ERROR "${line}")
endif()
file(REMOVE "${DIR}/.made-by-demo-assets")
