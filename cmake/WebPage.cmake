# Programs of the browser's build (tools/web/build.sh): each becomes NAME.js and
# NAME.wasm in build-web/page, the files it reads packed into NAME.data,
# and the page's script starts it once they are in its files.
set(VORLAN_PAGE_DIR ${CMAKE_BINARY_DIR}/page)

# The engine loads no plug-in here: plugins.cfg names none.
file(WRITE ${VORLAN_RUN_DIR}/plugins.cfg
  "# The browser's programs have every plug-in linked in: none to load.\n")

# vorlan_web_program(TARGET RUN_FOLDER [PACK SOURCE@PATH ...])
# Makes TARGET a program of the page with the run directory (plugins.cfg,
# resources.cfg and media/) packed at RUN_FOLDER of its files ("" for
# their root) and any further files at the paths given.
function(vorlan_web_program target run_folder)
  cmake_parse_arguments(W "" "" "PACK" ${ARGN})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORLAN_PAGE_DIR} SUFFIX ".js")
  # Nothing is loaded at run time: our terrain scene manager is linked in
  # and started with the engine's plug-ins.
  target_link_libraries(${target} PRIVATE Plugin_TerrainSceneManager)

  # (SHELL: keeps each flag with its file: CMake drops repeated flags.)
  set(packed_files)
  foreach(entry plugins.cfg resources.cfg media)
    list(APPEND packed_files "SHELL:--preload-file ${VORLAN_RUN_DIR}/${entry}@${run_folder}/${entry}")
  endforeach()
  foreach(file ${W_PACK})
    list(APPEND packed_files "SHELL:--preload-file ${file}")
  endforeach()
  target_link_options(${target} PRIVATE
    ${packed_files}
    # The terrain's prepared data is compressed, and this engine build
    # reads no compressed data: the page prepares the terrain from its
    # heights.
    "SHELL:--exclude-file *.prepared"
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
    -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString','FS','ccall']"
    # What the page's tests read (platform/web/WebProbes.cpp): named here,
    # or the linker leaves their file of the framework's library out.
    "-sEXPORTED_FUNCTIONS=['_main','_vorlanOverlayCaption','_vorlanOverlayVisible']")
  add_dependencies(${target} media)
  # A new media file packs the page again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VORLAN_RUN_DIR}/resources.cfg)
endfunction()
