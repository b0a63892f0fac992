# The page (included by main/CMakeLists.txt in the browser's build): the
# program as VorlanDemo.js and VorlanDemo.wasm, the run directory packed
# into VorlanDemo.data as the program's current directory, and index.html,
# all in build-web/page (cmake/WebPage.cmake).
vorlan_web_program(VorlanDemo "")
configure_file(${CMAKE_CURRENT_LIST_DIR}/index.html ${VORLAN_PAGE_DIR}/index.html COPYONLY)
