# The two programs as pages of a site of their own, DEMO_WEB_SITE (build/site
# in the web preset, apart from the build tree it is made in): demo-gdi.html
# and demo-ddraw.html, each shell.html loading its program's script, with the
# data set packed beside it, and index.html showing the scene and linking
# both. Only what a browser loads goes there. emcc writes the script and the
# page is configured here: the emcc of Debian 3.1.6 cannot minify a page it
# writes itself.
#
# ASYNCIFY lets the blocking loop yield to the browser in emscripten_sleep and
# the waits of platform/web/; its stack of 128 KiB holds the deepest unwind
# (a present inside the window procedure inside the loop). EXIT_RUNTIME hands
# main's status to the page. MODULARIZE lets the page start the program again
# on a user's data set.
set(DEMO_WEB_DATA "" CACHE PATH "The data set packed with the pages (made by demo-assets make)")
set(DEMO_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "The folder the pages are written to, to be served as it is")
file(MAKE_DIRECTORY "${DEMO_WEB_SITE}")
if(NOT EXISTS "${DEMO_WEB_DATA}/palette.bin")
  message(FATAL_ERROR "DEMO_WEB_DATA must name a data set (scripts/web.sh makes one): "
                      "\"${DEMO_WEB_DATA}\" has no palette.bin")
endif()
# Every library of the pages is compiled for wasm's SIMD and bulk memory
# (both in every browser since 2021): a copy is then 16 bytes at a time, and
# std::memcpy becomes memory.copy, where emscripten's own would hand every
# copy of 512 bytes or more to JavaScript and move short unaligned ones byte
# by byte.
set(DEMO_WEB_CODE_OPTIONS -msimd128 -mbulk-memory)
foreach(library demo_base demo_render demo_scroll demo_assets demo_display_memory demo_display_gdi
                demo_display_ddraw demo_frame_driver demo_shell demo_platform)
  target_compile_options(${library} PRIVATE ${DEMO_WEB_CODE_OPTIONS})
endforeach()
foreach(program demo-gdi demo-ddraw)
  target_compile_options(${program} PRIVATE ${DEMO_WEB_CODE_OPTIONS})
  target_link_options(${program} PRIVATE ${DEMO_WEB_CODE_OPTIONS})
endforeach()
foreach(program demo-gdi demo-ddraw)
  set(DEMO_PAGE_SCRIPT ${program}.js)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/shell.html ${DEMO_WEB_SITE}/${program}.html @ONLY)
  set_target_properties(${program} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DEMO_WEB_SITE})
  target_link_options(${program} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=131072 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
    -sMODULARIZE=1 -sEXPORT_NAME=createDemo -sENVIRONMENT=web
    "-sEXPORTED_RUNTIME_METHODS=['FS']"
    --preload-file ${DEMO_WEB_DATA}@/data)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${DEMO_WEB_SITE}/index.html COPYONLY)

# The benchmark page, demo-bench.html: the DemoFrame scene of bench/ composed
# and presented through this layer, unpaced (bench/web_bench_main.cpp and its
# page, bench/web_bench.html).
set(bench ${PROJECT_SOURCE_DIR}/bench)
add_executable(demo-bench ${bench}/web_bench_main.cpp ${bench}/bench_assets.cpp
               ${bench}/scene_script.cpp ${bench}/span_method.cpp)
target_link_libraries(demo-bench PRIVATE demo_frame_driver demo_display_memory demo_platform
                      demo_program_table)
target_compile_options(demo-bench PRIVATE ${DEMO_WEB_CODE_OPTIONS})
set_target_properties(demo-bench PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${DEMO_WEB_SITE})
target_link_options(demo-bench PRIVATE ${DEMO_WEB_CODE_OPTIONS} -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
                    --preload-file ${DEMO_WEB_DATA}@/data)
configure_file(${bench}/web_bench.html ${DEMO_WEB_SITE}/demo-bench.html COPYONLY)
