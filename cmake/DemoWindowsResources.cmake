# The Windows builds' resources: every .exe carries the application manifest
# (programs/windows/pALISTO.manifest: DPI aware) and, when the build is given
# one, the programs' icon. DEMO_WINDOWS_ICON names the .ico, which demo-icon
# makes on the build machine (tools/icon/): scripts/windows.sh and the test
# build's Windows trees pass it.
set(DEMO_WINDOWS_ICON "" CACHE FILEPATH "The .ico the Windows programs carry (made by demo-icon)")

if(WIN32)
  enable_language(RC)  # windres, named by the toolchain (cmake/mingw-w64.cmake)
  set(DEMO_MANIFEST_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(DEMO_MANIFEST_FILE ${CMAKE_BINARY_DIR}/pALISTO.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/programs/windows/pALISTO.manifest ${DEMO_MANIFEST_FILE} @ONLY)
  set(resource_inputs ${DEMO_MANIFEST_FILE})
  if(DEMO_WINDOWS_ICON)
    set(DEMO_ICON_LINE "1 ICON \"${DEMO_WINDOWS_ICON}\"")
    list(APPEND resource_inputs ${DEMO_WINDOWS_ICON})
  else()
    set(DEMO_ICON_LINE "")
    message(STATUS "No DEMO_WINDOWS_ICON: the .exe files carry no icon")
  endif()
  set(DEMO_WINDOWS_RC ${CMAKE_BINARY_DIR}/program.rc)
  configure_file(${PROJECT_SOURCE_DIR}/programs/windows/program.rc.in ${DEMO_WINDOWS_RC} @ONLY)
  set_source_files_properties(${DEMO_WINDOWS_RC} PROPERTIES OBJECT_DEPENDS "${resource_inputs}")
endif()

# Adds the resources to the executable target on Windows; nothing elsewhere.
function(demo_windows_resources target)
  if(WIN32)
    target_sources(${target} PRIVATE ${DEMO_WINDOWS_RC})
  endif()
endfunction()
