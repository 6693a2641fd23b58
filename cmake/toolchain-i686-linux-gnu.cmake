# Build for 32-bit Linux with the host's GCC (Debian's g++-multilib), to run the core and its tests
# as 32-bit programs on any x86-64 machine, whatever its kernel supports:
#   cmake -S . -B build-linux32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-linux-gnu.cmake
#
# This is the address size of the Windows program (size_t and pointers of 32 bits, a hash of
# size_t width, a small address space) on a platform that runs everywhere: the programs run under
# user-mode emulation (`qemu-i386-static ./program`, Debian's qemu-user-static), which needs no
# kernel support for 32-bit programs. SSE2 math for the same reason as in the Windows build: the
# x87 default rounds differently from the x86-64 build, and the files must be byte for byte the
# same on both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
# 32-bit libraries only: the host's 64-bit ones (its prebuilt GoogleTest above all) must not be
# found.
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(FIND_LIBRARY_USE_LIB64_PATHS OFF)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386-static)
# The emulator translates each instruction before it runs: measured on the timing tests, the same
# work takes 3 to 5 times the processor time of the x86-64 build. Their limits are multiplied by
# this, which leaves room for a loaded machine.
set(CORVANE_TIME_FACTOR 10 CACHE STRING "How many times the native time limits the timing tests allow")

# No Qt for 32 bits; GoogleTest is built from the sources of Debian's googletest package.
set(CORVANE_BUILD_QT OFF CACHE BOOL "Build the Qt desktop program when Qt 6 is found")
set(CORVANE_GOOGLETEST_FROM_SOURCE ON CACHE BOOL "Build GoogleTest from /usr/src/googletest")
# OpenCASCADE is not built for this target: VRML models only.
set(CORVANE_WITH_OCCT OFF CACHE BOOL "Read STEP models through OpenCASCADE")
