# The same code and tests for x86_64: nothing ships from it; it is the test build for machines
# whose kernel cannot run 32-bit code, where only 64-bit Wine starts.
set(CORVANE_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
