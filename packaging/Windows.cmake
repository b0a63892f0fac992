# The Windows packages, both of these install rules: the zip (cpack -G ZIP
# in the build folder: VorlanDemo-win64.zip), the run directory as a fresh
# user gets it, in a folder VorlanDemo-win64; and the setup program (cpack
# -G NSIS: VorlanDemo-VERSION-setup.exe), which installs the same files
# under Program Files. The program, its plug-in and every DLL they load
# sit side by side (the engine adds ".dll" to a plug-in's name and looks
# beside the program); the configuration has the dialog's default
# choices; no log, no benchmark.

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
  OpenAL32.dll
)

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

set(CPACK_GENERATOR ZIP NSIS)
# The values below reach the package scripts as written here.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME "Vorlan Flight Demo")
set(CPACK_PACKAGE_VENDOR Vorlan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME VorlanDemo-win64)
# The setup program's own name (packaging/WindowsGenerators.cmake).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/WindowsGenerators.cmake)

# ---- The setup program: Program Files\Vorlan, a Start menu entry with the
# ship's icon, an uninstaller in the list of installed programs. The
# installed program finds installed.txt beside itself and keeps the files
# it writes in %LOCALAPPDATA%\Vorlan, which uninstalling leaves alone.
# A 64-bit setup program for a 64-bit program: it installs into the 64-bit
# Program Files, and 64-bit wine alone runs it.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Vorlan)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Vorlan)
set(CPACK_NSIS_PACKAGE_NAME "Vorlan Flight Demo")
set(CPACK_NSIS_DISPLAY_NAME "Vorlan Flight Demo")
set(CPACK_PACKAGE_EXECUTABLES VorlanDemo "Vorlan Flight Demo")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_INSTALLED_ICON_NAME VorlanDemo.exe)
set(CPACK_NSIS_MUI_ICON ${PROJECT_BINARY_DIR}/main/VorlanDemo.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_BINARY_DIR}/main/VorlanDemo.ico)
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS [[
  FileOpen $0 "$INSTDIR\installed.txt" w
  FileWrite $0 "Installed by its setup program: each user's ogre.cfg, Ogre.log and screenshots are in %LOCALAPPDATA%\Vorlan."
  FileClose $0
]])
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS [[
  Delete "$INSTDIR\installed.txt"
]])
