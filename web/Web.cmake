# The web build: the same sources compiled by emscripten (clang 14, libc++ 13).
# scripts/build-web.sh builds the libraries into build-web/deps/prefix and configures with it as
# the find root; emscripten's own ports download their sources, so they are never used here.

# The assets are packed into the build and appear at /assets.
set(TRUCKLOAD_WEB_ASSETS "${TRUCKLOAD_ASSET_DIR}")
set(TRUCKLOAD_ASSET_DIR "/assets")
file(GLOB_RECURSE TRUCKLOAD_WEB_ASSET_FILES CONFIGURE_DEPENDS "${TRUCKLOAD_WEB_ASSETS}/*")

# Clang has no -Wshadow=local; the desktop build (g++) keeps that check.
list(REMOVE_ITEM TRUCKLOAD_WARNINGS -Wshadow=local)
# Routines hand control from one coroutine to the next by symmetric transfer, which clang 14
# lowers to guaranteed tail calls: wasm needs its tail-call feature for them.
add_compile_options(-fwasm-exceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)

# A command-line tool run by Node: the desktop's exit codes and output, the host's folders under
# their own paths, and the assets embedded in the module (one file less to find at run time).
function(truckload_web_node_tool target)
  set(pre_js "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/node-files.js")
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1 -lnodefs.js
    "SHELL:--pre-js ${pre_js}" "SHELL:--embed-file ${TRUCKLOAD_WEB_ASSETS}@/assets")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TRUCKLOAD_WEB_ASSET_FILES} ${pre_js})
endfunction()

# The browser's devices: the canvas (WebGL 2, touches, mouse), vibration and the save folder.
file(GLOB TRUCKLOAD_WEB_DEVICE_SRCS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/runtime/web/*.cpp")
add_library(truckload_web STATIC ${TRUCKLOAD_WEB_DEVICE_SRCS})
target_compile_options(truckload_web PRIVATE ${TRUCKLOAD_WARNINGS})
target_link_libraries(truckload_web PUBLIC truckload_render)

# The site: the game in a page (index.html with its .js, .wasm and packed .data), ticked by the
# browser, its save in IndexedDB (web/save.js loads it before main).
set(TRUCKLOAD_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set(TRUCKLOAD_WEB_PAGE_FILES "${CMAKE_CURRENT_LIST_DIR}/shell.html" "${CMAKE_CURRENT_LIST_DIR}/save.js"
  "${CMAKE_CURRENT_LIST_DIR}/sdl-audio-functions.json")
add_executable(truckload-web "${CMAKE_CURRENT_LIST_DIR}/WebMain.cpp")
target_compile_options(truckload-web PRIVATE ${TRUCKLOAD_WARNINGS})
target_link_libraries(truckload-web PRIVATE truckload_display truckload_web)
target_link_options(truckload-web PRIVATE -sENVIRONMENT=web -sMINIFY_HTML=0 -lidbfs.js
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']"
  # What SDL's audio calls in the page's script (its port would link them): a file, since CMake
  # cannot pass their "$" through to the command line.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/sdl-audio-functions.json"
  "SHELL:--shell-file ${CMAKE_CURRENT_LIST_DIR}/shell.html"
  "SHELL:--pre-js ${CMAKE_CURRENT_LIST_DIR}/save.js"
  "SHELL:--preload-file ${TRUCKLOAD_WEB_ASSETS}@/assets")
set_target_properties(truckload-web PROPERTIES OUTPUT_NAME index SUFFIX ".html"
  RUNTIME_OUTPUT_DIRECTORY "${TRUCKLOAD_WEB_SITE}"
  LINK_DEPENDS "${TRUCKLOAD_WEB_ASSET_FILES};${TRUCKLOAD_WEB_PAGE_FILES}")

# Every other executable of the tree (the tools, the test suites) runs under Node.
function(truckload_web_node_tools dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "truckload-web")
      truckload_web_node_tool(${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    truckload_web_node_tools("${subdir}")
  endforeach()
endfunction()
cmake_language(DEFER CALL truckload_web_node_tools "${CMAKE_SOURCE_DIR}")

# The picture tests draw through the desktop's Mesa driver; Node has no GL at all. The renderer
# itself builds and links for WebGL 2 with the tools that use it.
function(truckload_web_skip_picture_tests)
  foreach(suite render_tests play_tests)
    if(TARGET ${suite})
      set_target_properties(${suite} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL truckload_web_skip_picture_tests)
