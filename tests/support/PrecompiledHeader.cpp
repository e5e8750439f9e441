// The unit the test programs' shared precompiled header is built with (see CMakeLists.txt).
