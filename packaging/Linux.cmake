# Linux: the installation (cmake --install, into any prefix) and the Debian
# package (cpack in the build folder: vorlan-demo_VERSION_amd64.deb).
#
# The installed demo splits the run directory by kind: the program and its
# plug-in in lib/vorlan-demo, the read-only configuration and media in
# share/vorlan-demo (the prefix's GNU folders: lib and share unless the
# build is told otherwise). The program reads and writes its files in the
# current directory, so the launcher bin/vorlan-demo gives each user a run
# directory of their own that links to those.
include(GNUInstallDirs)
set(program_dir ${CMAKE_INSTALL_LIBDIR}/vorlan-demo)
set(data_dir    ${CMAKE_INSTALL_DATADIR}/vorlan-demo)
set(icon_sizes  16 22 24 32 48 64 128 256)

install(TARGETS VorlanDemo RUNTIME DESTINATION ${program_dir})
install(TARGETS Plugin_TerrainSceneManager LIBRARY DESTINATION ${program_dir})
install(FILES ${VORLAN_RUN_DIR}/plugins.cfg ${VORLAN_RUN_DIR}/resources.cfg DESTINATION ${data_dir})
# The defaults, not the build's run directory's ogre.cfg, which its user may have changed.
install(FILES ${PROJECT_SOURCE_DIR}/main/ogre.cfg.default DESTINATION ${data_dir} RENAME ogre.cfg)
install(DIRECTORY ${VORLAN_RUN_DIR}/media DESTINATION ${data_dir} PATTERN DejaVuSans.ttf EXCLUDE)
# The font stays the font package's: the media link to it.
foreach(group_folder ${VORLAN_FONT_GROUP_FOLDERS})
  install(CODE "file(CREATE_LINK ${VORLAN_FONT_FILE}
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${data_dir}/media/${group_folder}/DejaVuSans.ttf\" SYMBOLIC)")
endforeach()

# The launcher finds the program and the data from its own folder, so the
# installation can move to another prefix.
file(RELATIVE_PATH program_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/vorlan-demo)
file(RELATIVE_PATH data_from_bin    ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/vorlan-demo)
configure_file(vorlan-demo.in vorlan-demo @ONLY)
install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/vorlan-demo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES vorlan-demo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon, the ship, drawn by the media generator at each size.
set(icon_folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(icon_files)
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_folder}/vorlan-demo-${size}.png)
  install(FILES ${icon_folder}/vorlan-demo-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME vorlan-demo.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND mediagen --icons ${icon_folder} ${icon_sizes}
  DEPENDS mediagen
  COMMENT "Drawing the application icon"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${icon_files})

# ---- The Debian package. Its dependencies are what dpkg-shlibdeps finds
# for the program and the plug-in, and what they need at run time without
# linking it: Mesa's OpenGL drivers, the font and the error box's icon.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlan-demo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vorlan flight demo developers <vorlan-demo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vorlan flight demo: fly a ship over a terrain")
set(CPACK_PACKAGE_DESCRIPTION "A real-time 3D flight demo on the OGRE engine: the player's ship
flies over a generated terrain, seen from a chase camera. Steer with the
keyboard and the mouse. Runs on Mesa's software OpenGL as well.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-dejavu-core, adwaita-icon-theme")
set(CPACK_STRIP_FILES ON)
