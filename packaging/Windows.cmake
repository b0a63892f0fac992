# The Windows zip (cpack in the build folder: VorlanDemo-win64.zip): the
# run directory as a fresh user gets it, in a folder VorlanDemo-win64. The
# program, its plug-in and every DLL they load sit side by side (the
# engine adds ".dll" to a plug-in's name and looks beside the program);
# the configuration has the dialog's default choices; no log, no benchmark.

# The DLLs the program loads that this build does not make, one a line:
# the engine's and its plug-ins' (plugins-windows.cfg), OIS's, the MinGW
# runtime's. Each is taken from the folders of the dependencies built for
# Windows (VORLAN_WINDOWS_DEPS) or else from beside the compiler's own
# libraries, and copied into the run directory, where the program and the
# tests run under wine find it.
set(runtime_dlls
  OgreMain.dll
  OgreBites.dll
  OgreOverlay.dll
  OgreTerrain.dll
  RenderSystem_GL.dll
  Plugin_OctreeSceneManager.dll
  Plugin_ParticleFX.dll
  Codec_STBI.dll
  OIS.dll
  libstdc++-6.dll
  libgcc_s_seh-1.dll
  libwinpthread-1.dll
)

# OpenAL Soft, when the build found it (tools/windows/build.sh may not).
if(OPENAL_LIBRARY)
  list(APPEND runtime_dlls OpenAL32.dll)
endif()

set(runtime_dll_files)
foreach(dll ${runtime_dlls})
  set(found "")
  foreach(prefix ${VORLAN_WINDOWS_DEPS})
    if(NOT found AND EXISTS ${prefix}/bin/${dll})
      set(found ${prefix}/bin/${dll})
    endif()
  endforeach()
  if(NOT found)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  # (The compiler prints the bare name of a file it does not have.)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "${dll} is missing: it is in no bin folder of VORLAN_WINDOWS_DEPS "
                        "(${VORLAN_WINDOWS_DEPS}) and not beside ${CMAKE_CXX_COMPILER}'s libraries")
  endif()
  configure_file(${found} ${VORLAN_RUN_DIR}/${dll} COPYONLY)
  list(APPEND runtime_dll_files ${found})
endforeach()

install(TARGETS VorlanDemo RUNTIME DESTINATION .)
install(TARGETS Plugin_TerrainSceneManager LIBRARY DESTINATION .)
install(FILES ${runtime_dll_files} DESTINATION .)
install(FILES ${VORLAN_RUN_DIR}/plugins.cfg ${VORLAN_RUN_DIR}/resources.cfg DESTINATION .)
# The defaults, not the build's run directory's ogre.cfg, which its user may have changed.
install(FILES ${PROJECT_SOURCE_DIR}/main/ogre.cfg.windows DESTINATION . RENAME ogre.cfg)
install(DIRECTORY ${VORLAN_RUN_DIR}/media DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME VorlanDemo-win64)
