# The build's data step: cmake -DTOOL=demo-assets -DDIR=build/data -P make_data.cmake
#
# Makes the default data set in DIR when DIR holds none, or one that the tool
# made (its stamp is there). A set without the stamp is a user's and is left
# alone; in a stamped set, make itself refuses files edited since, and the
# build goes on with them as they are.
if(EXISTS "${DIR}/map.bin" AND NOT EXISTS "${DIR}/.made-by-demo-assets")
  message(STATUS "Keeping the data set in ${DIR}: demo-assets did not make it")
  return()
endif()
execute_process(COMMAND "${TOOL}" make "${DIR}" RESULT_VARIABLE status ERROR_VARIABLE line)
if(NOT status EQUAL 0)
  string(STRIP "${line}" line)
  message(WARNING "${line}")
endif()
