# The 32-bit Windows binaries: the deliverables and their tests.
set(CORVANE_MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
