# Read by CPack for each package it makes: the setup program is named
# after its version, the zip after its platform.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "VorlanDemo-${CPACK_PACKAGE_VERSION}-setup")
endif()
