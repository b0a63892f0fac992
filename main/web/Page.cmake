# The page (included by main/CMakeLists.txt in the browser's build): the
# program as VorlanDemo.js and VorlanDemo.wasm, the run directory packed
# into VorlanDemo.data, and index.html, all in build-web/page.
set(VORLAN_PAGE_DIR ${CMAKE_BINARY_DIR}/page)
set_target_properties(VorlanDemo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORLAN_PAGE_DIR} SUFFIX ".js")

# Nothing is loaded at run time: our terrain scene manager is linked in
# and started by the platform's main.
target_link_libraries(VorlanDemo PRIVATE Plugin_TerrainSceneManager)

# The engine loads no plug-in here: plugins.cfg names none.
file(WRITE ${VORLAN_RUN_DIR}/plugins.cfg
  "# The browser's program has every plug-in linked in: none to load.\n")

# The run directory becomes the page's files, the program's current
# directory: plugins.cfg, resources.cfg and media/.
# (SHELL: keeps each flag with its file: CMake drops repeated flags.)
set(packed_files
  "SHELL:--preload-file ${VORLAN_RUN_DIR}/plugins.cfg@/plugins.cfg"
  "SHELL:--preload-file ${VORLAN_RUN_DIR}/resources.cfg@/resources.cfg"
  "SHELL:--preload-file ${VORLAN_RUN_DIR}/media@/media"
  # The terrain's prepared data is compressed, and this engine build reads
  # no compressed data: the page prepares the terrain from its heights.
  "SHELL:--exclude-file *.prepared")
target_link_options(VorlanDemo PRIVATE
  ${packed_files}
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','FS','ccall']")
add_dependencies(VorlanDemo media)
# A new media file packs the page again.
set_property(TARGET VorlanDemo APPEND PROPERTY LINK_DEPENDS ${VORLAN_RUN_DIR}/resources.cfg)

configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${VORLAN_PAGE_DIR}/index.html COPYONLY)
