# GoogleTest for a cross build (Windows, or 32-bit Linux): there is no prebuilt one for it, so it is
# built from the sources that Debian's googletest package installs; it names its targets as
# find_package(GTest) does.
set(corvane_googletest_source /usr/src/googletest/googletest)
if(NOT EXISTS ${corvane_googletest_source}/CMakeLists.txt)
  message(FATAL_ERROR "The Windows tests need the GoogleTest sources in ${corvane_googletest_source} "
                      "(Debian package googletest)")
endif()
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${corvane_googletest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# (GoogleTest's own project defines GTest::gtest and GTest::gtest_main.)
include(GoogleTest)

# Tests are listed when CTest runs, under Wine, rather than after each build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
