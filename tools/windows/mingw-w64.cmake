# Cross-compiles for 64-bit Windows with Debian's MinGW-w64. The posix
# thread model: the engine needs std::recursive_mutex and std::thread,
# which the win32-thread compilers lack.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER  ${mingw_triplet}-windres)

# Libraries and headers come from the MinGW sysroot and from the folders
# of the dependencies built for Windows (a ;-list in VORLAN_WINDOWS_DEPS,
# passed on to the compiler checks that try_compile runs).
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLAN_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet} ${VORLAN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
