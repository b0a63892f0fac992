# The layers of the source tree and what each may include: its own headers,
# those of the layers it stands on, and the engine's, the input library's
# and the system's. A source that includes a header of any other layer of
# ours stops the build, which names the file and the include.
#
# The top-level CMakeLists.txt includes this file, which checks once while
# configuring and again in every build in which a checked source changed;
# by hand:  cmake -P cmake/CheckLayers.cmake
#
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.16)
endif()

#   layer      folders                  stands on
set(layer_guards_folders     guards)
set(layer_guards_uses        "")
set(layer_framework_folders  samples/include)
set(layer_framework_uses     guards)
set(layer_plugin_folders     plugins/terrain)
set(layer_plugin_uses        guards)
set(layer_demo_folders       main)
set(layer_demo_uses          framework guards)
set(layer_harness_folders    harness)
set(layer_harness_uses       framework guards)
# Tests, benchmarks and tools stand on whatever they test, measure or
# look at; nothing includes theirs.
set(layer_top_folders        tests bench tools)
set(layer_top_uses           ALL)
set(layers guards framework plugin demo harness top)

get_filename_component(layers_source_dir ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The layer of a source, by the longest of the layers' folders it is in.
function(layer_of_file file result)
  set(best "")
  set(best_length 0)
  foreach(layer ${layers})
    foreach(folder ${layer_${layer}_folders})
      string(LENGTH "${folder}/" length)
      string(SUBSTRING "${file}" 0 ${length} start)
      if(start STREQUAL "${folder}/" AND length GREATER best_length)
        set(best ${layer})
        set(best_length ${length})
      endif()
    endforeach()
  endforeach()
  set(${result} ${best} PARENT_SCOPE)
endfunction()

# Every source of every layer, relative to the source tree.
function(layer_sources result)
  set(sources)
  foreach(layer ${layers})
    foreach(folder ${layer_${layer}_folders})
      file(GLOB_RECURSE found RELATIVE ${layers_source_dir}
           ${layers_source_dir}/${folder}/*.h ${layers_source_dir}/${folder}/*.cpp)
      list(APPEND sources ${found})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

function(check_layers)
  layer_sources(sources)
  # The layer of each of our headers, by its file name (no two share one).
  foreach(source ${sources})
    if(source MATCHES "\\.h$")
      get_filename_component(name ${source} NAME)
      layer_of_file(${source} layer)
      set(header_layer_${name} ${layer})
    endif()
  endforeach()

  set(problems "")
  foreach(source ${sources})
    layer_of_file(${source} layer)
    if(layer_${layer}_uses STREQUAL "ALL")
      continue()
    endif()
    set(allowed ${layer} ${layer_${layer}_uses})
    file(STRINGS ${layers_source_dir}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" included "${line}")
      get_filename_component(name "${included}" NAME)
      set(owner "${header_layer_${name}}")
      if(owner AND NOT owner IN_LIST allowed)
        string(APPEND problems "\n  ${source} (${layer}): #include \"${included}\" of the ${owner}")
      endif()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "An include points up, or sideways, through the layers "
                        "(cmake/CheckLayers.cmake):${problems}")
  endif()
endfunction()

check_layers()

# Within a project (not run by hand): check again whenever a source changes.
if(NOT CMAKE_SCRIPT_MODE_FILE)
  layer_sources(layers_sources)
  list(TRANSFORM layers_sources PREPEND ${layers_source_dir}/)
  set(layers_checked ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${layers_checked}
    COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_FILE}
    COMMAND ${CMAKE_COMMAND} -E touch ${layers_checked}
    DEPENDS ${layers_sources} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Checking that every include points down the layers"
    VERBATIM)
  add_custom_target(layers ALL DEPENDS ${layers_checked})
endif()
