# The engine's headers, precompiled once for the whole build and loaded by
# every library and program of ours that reads them. Parsing them costs some
# 4 s of processor time in each source, which was most of a first build;
# loading them precompiled costs about 1.5 s.
#
# The compiler takes a precompiled header only when the settings it is used
# with match those it was made with. Every target that takes it is therefore
# compiled as position-independent code, as those linked into the terrain
# plug-in must be anyway; without semantic interposition that costs the
# programs nothing. A target whose settings differ stops the build
# (-Werror=invalid-pch) rather than quietly parsing the headers again.
#
# Built for this machine only: the cross builds compile the headers in each
# source as before, which also keeps every source's own includes complete.
option(VORLAN_PRECOMPILED_HEADERS "Precompile the engine's headers" ON)

# vorlan_use_engine_headers(TARGET): TARGET's sources load the precompiled
# headers, and are compiled eight to a batch (a unity build): a batch loads
# the headers once, and makes each inline function of the engine's and the
# standard library's once, which halves the time again. A change to a
# source compiles its batch, in about the time the one source took before.
# A source that reads none of the engine's headers is marked
# SKIP_PRECOMPILE_HEADERS where it is listed: alone, loading them would cost
# more than it compiles.
function(vorlan_use_engine_headers target)
  if(TARGET engine_headers)
    target_precompile_headers(${target} REUSE_FROM engine_headers)
    target_compile_options(${target} PRIVATE ${VORLAN_ENGINE_HEADER_OPTIONS})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()

if(NOT VORLAN_PRECOMPILED_HEADERS OR NOT VORLAN_PLATFORM STREQUAL Linux)
  return()
endif()

# -pthread as well, which GTK's flags bring to some targets and not to others.
set(VORLAN_ENGINE_HEADER_OPTIONS -fPIC -fno-semantic-interposition -pthread -Werror=invalid-pch)
# CMake makes the header with a target's first source: this one.
add_library(engine_headers OBJECT ${CMAKE_CURRENT_LIST_DIR}/EngineHeaders.cpp)
target_link_libraries(engine_headers PRIVATE OgreMain OgreOverlay OgreTerrain)
target_compile_options(engine_headers PRIVATE ${VORLAN_ENGINE_HEADER_OPTIONS})
target_precompile_headers(engine_headers PRIVATE
  <Ogre.h>
  <Overlay/OgreOverlay.h>
  <Overlay/OgreOverlayElement.h>
  <Overlay/OgreOverlayManager.h>
  <Terrain/OgreTerrain.h>
  <Terrain/OgreTerrainQuadTreeNode.h>
  <Terrain/OgreTerrainLodManager.h>
)
