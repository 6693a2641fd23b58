# Cross-build for 32-bit Windows with MinGW-w64, as the editor's dbx32.dll is a 32-bit library:
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake
#
# The posix thread model, because the default win32 one has no std::thread. Everything is linked
# statically, so that the programs and dbx32.dll need no MinGW runtime DLLs beside them. SSE2 math,
# because the x87 default keeps 80-bit intermediates and then rounds differently from the x86-64
# build: the files must come out byte for byte the same on both. Tests run under Wine.
#
# CORVANE_MINGW_TRIPLE picks another MinGW-w64 target (toolchain-x86_64-w64-mingw32.cmake).
if(NOT CORVANE_MINGW_TRIPLE)
  set(CORVANE_MINGW_TRIPLE i686-w64-mingw32)
endif()

set(CMAKE_SYSTEM_NAME Windows)
if(CORVANE_MINGW_TRIPLE MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

set(CMAKE_C_COMPILER ${CORVANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(CORVANE_MINGW_TRIPLE MATCHES "^i686")
  set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
  set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and discovery run the Windows programs through Wine. Debian's `wine` starts the 32-bit
# loader; 64-bit programs need wine64 itself.
if(CORVANE_MINGW_TRIPLE MATCHES "^x86_64" AND EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()

# No Qt for the cross compiler: the desktop program is not built for Windows.
set(CORVANE_BUILD_QT OFF CACHE BOOL "Build the Qt desktop program when Qt 6 is found")
# OpenCASCADE is not built for this target: VRML models only.
set(CORVANE_WITH_OCCT OFF CACHE BOOL "Read STEP models through OpenCASCADE")
