# Cross-build for 64-bit Windows with MinGW-w64: the same programs as the 32-bit build, for a
# machine whose kernel cannot run 32-bit programs (and so no 32-bit Wine). The editor's library
# is 32-bit; this build only proves the loading and the boundary under wine64.
set(CORVANE_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-i686-w64-mingw32.cmake)
