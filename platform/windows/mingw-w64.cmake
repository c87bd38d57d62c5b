# Cross-building the Windows helper on Debian with its mingw-w64 compilers, the ones with POSIX
# threads (std::thread and std::mutex need them); the top CMakeLists links their runtime in
# statically.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=platform/windows/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run through Wine when the build's test programs are run from CTest on Linux.
find_program(INPUT_HELPER_WINE NAMES wine wine64)
if(INPUT_HELPER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${INPUT_HELPER_WINE})
endif()
