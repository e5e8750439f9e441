# Project-wide settings and the helpers that every folder's CMakeLists uses.

set(CORVANE_CROSS ${WIN32})

# The cross build is 32-bit (the deliverables) or 64-bit (a test target only, for machines that
# cannot run 32-bit code). CORVANE_WIN64 tells code and tests which; CORVANE_RUNTIME_DLLS are the
# posix runtime's libraries of that architecture.
set(CORVANE_WIN64 OFF)
if(CORVANE_CROSS AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(CORVANE_WIN64 ON)
endif()
if(CORVANE_WIN64)
  set(CORVANE_TRIPLE x86_64-w64-mingw32)
  set(CORVANE_LIBGCC_DLL libgcc_s_seh-1.dll)
else()
  set(CORVANE_TRIPLE i686-w64-mingw32)
  set(CORVANE_LIBGCC_DLL libgcc_s_dw2-1.dll)
endif()
set(CORVANE_RUNTIME_DLLS
    /usr/lib/gcc/${CORVANE_TRIPLE}/12-posix/libstdc++-6.dll
    /usr/lib/gcc/${CORVANE_TRIPLE}/12-posix/${CORVANE_LIBGCC_DLL}
    /usr/${CORVANE_TRIPLE}/lib/libwinpthread-1.dll)

add_compile_options(-Wall -Wextra)
if(CORVANE_CROSS)
  # The posix mingw runtime (libstdc++, libgcc_s, winpthread) is shared by all modules:
  # host and library share one allocator and C++ exceptions may cross where allowed.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Header-only nlohmann/json without putting all of /usr/include on the cross include path.
  set(CORVANE_LINK_INCLUDES ${CMAKE_BINARY_DIR}/include-links)
  file(MAKE_DIRECTORY ${CORVANE_LINK_INCLUDES})
  if(NOT EXISTS ${CORVANE_LINK_INCLUDES}/nlohmann)
    file(CREATE_LINK /usr/include/nlohmann ${CORVANE_LINK_INCLUDES}/nlohmann SYMBOLIC)
  endif()
  include_directories(SYSTEM ${CORVANE_LINK_INCLUDES})

  # Runtime DLLs beside the binaries, shipped as the deliverables are: without debug information
  # (most of their size; the toolchain's own files keep it).
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  foreach(dll ${CORVANE_RUNTIME_DLLS})
    get_filename_component(name ${dll} NAME)
    set(shipped ${CMAKE_BINARY_DIR}/bin/${name})
    if(NOT EXISTS ${shipped} OR ${dll} IS_NEWER_THAN ${shipped})
      execute_process(COMMAND ${CMAKE_OBJCOPY} --strip-debug ${dll} ${shipped}
                      RESULT_VARIABLE stripFailed)
      if(stripFailed)
        file(COPY ${dll} DESTINATION ${CMAKE_BINARY_DIR}/bin)
      endif()
    endif()
  endforeach()
else()
  option(CORVANE_SANITIZE "Build the host units with AddressSanitizer and UBSan" ON)
  if(CORVANE_SANITIZE)
    # Line tables only: sanitizer reports name file and line at a fraction of full debug info.
    add_compile_options(-gline-tables-only -fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
  set(CORVANE_FUZZ OFF)
  # Not in the benchmark build (sanitizers off): the coverage counters would slow the project's
  # code and not the baselines it is measured against.
  if(CORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CORVANE_FUZZ ON)
    # Coverage instrumentation for every unit of the host build: a fuzz target then sees the
    # edges of the libraries it links, not only those of its own file, and its mutations follow
    # them. Only the fuzz targets link the libFuzzer driver (corvane_fuzzer below).
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
  endif()
endif()

# corvane_test(<name> [DESKTOP] SOURCES <files...> LIBS <targets...> [PROPERTIES <ctest properties...>])
# A GoogleTest executable; cases are discovered when ctest runs (under Wine in the cross
# build, where the test script has the Wine server running), not at build time. PROPERTIES are
# set on every discovered case (for example RESOURCE_LOCK for cases that share a machine-wide
# resource). DESKTOP marks a program whose cases depend on the desktop they share with every other
# test (which window lies above which, which is active or has the focus, real input, pictures of
# the screen): ctest runs them one at a time (RESOURCE_LOCK "desktop") and labels them "desktop",
# so `ctest -L desktop --repeat until-fail:5 -j8` runs them alone.
function(corvane_test name)
  cmake_parse_arguments(T "DESKTOP" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(T_DESKTOP)
    list(APPEND T_PROPERTIES RESOURCE_LOCK desktop LABELS desktop)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  # Tests build records with partial aggregate initialisation on purpose. Test code itself is
  # not optimised: it compiles in two thirds of the time, and the code under test keeps -O2.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers -O0)
  if(TARGET corvane_test_pch)
    target_precompile_headers(${name} REUSE_FROM corvane_test_pch)
  endif()
  if(T_PROPERTIES)
    set(props PROPERTIES ${T_PROPERTIES})
  endif()
  set(filter)
  if(CORVANE_WIN64 AND CORVANE_ABI32_ONLY_TESTS)
    # tests/Abi32OnlyTests.cmake: tests of the 32-bit binary interface stay out of this build.
    list(JOIN CORVANE_ABI32_ONLY_TESTS ":" excluded)
    set(filter TEST_FILTER "-${excluded}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin ${filter} ${props})
endfunction()

# corvane_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target of the host build (clang only); scripts/test.sh gives each a short run.
function(corvane_fuzzer name)
  if(CORVANE_CROSS OR NOT CORVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_property(GLOBAL APPEND PROPERTY CORVANE_FUZZERS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# corvane_dll_properties(<target> <def file or "">)
# A DLL with its final file name (no "lib" prefix) and undecorated stdcall exports from a .def.
function(corvane_dll_properties target def)
  set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" )
  if(def)
    if(CORVANE_WIN64)
      # x64 has one calling convention and no "@bytes" decoration: the same table without it.
      get_filename_component(defPath ${def} ABSOLUTE)
      get_filename_component(defName ${def} NAME)
      file(READ ${defPath} defText)
      string(REGEX REPLACE "(=[ \t]*[A-Za-z_][A-Za-z_0-9]*)@[0-9]+" "\\1" defText "${defText}")
      set(def ${CMAKE_CURRENT_BINARY_DIR}/${target}-x64-${defName})
      file(CONFIGURE OUTPUT ${def} CONTENT "${defText}" @ONLY)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${defPath})
    endif()
    target_sources(${target} PRIVATE ${def})
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup)
  endif()
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt, so a new
# area (a platform layer, a test folder, a fake module) needs no edit of its parent.
function(corvane_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# corvane_bench(<name> SOURCES <files...> LIBS <targets...>)
# A benchmark program; scripts/bench.sh runs every one (natively or under Wine) and each prints
# its figures as ratios to a baseline measured in the same run.
# Benchmarks are not part of the default build (the tests do not need them): scripts/bench.sh
# builds the target `benchmarks`.
function(corvane_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} EXCLUDE_FROM_ALL ${B_SOURCES})
  if(NOT TARGET benchmarks)
    add_custom_target(benchmarks)
  endif()
  add_dependencies(benchmarks ${name})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)  # common/AlternatingRuns.h
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# corvane_embed_text(<target> <text file> <header> <namespace> <constant>)
# Builds a text file (a script, a page) into <target> as `inline constexpr char <constant>[]`
# of the header <header>, which is generated at build time below the build tree's generated/
# folder; the target includes it by that path (e.g. "engine/standin/PageBootstrap.h").
function(corvane_embed_text target input header namespace constant)
  get_filename_component(input ${input} ABSOLUTE)
  set(out ${CMAKE_BINARY_DIR}/generated/${header})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DNAMESPACE=${namespace}
            -DNAME=${constant} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${header}")
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()

# corvane_ship_stripped(<target>)
# A deliverable ships without its debug information (most of its size): after linking, the debug
# sections go to "<file>.debug" beside it, which debuggers find through the binary's debug link,
# and the binary itself is stripped of them.
function(corvane_ship_stripped target)
  if(NOT CORVANE_CROSS OR NOT CMAKE_OBJCOPY)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}>
            $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-debug --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug
            $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
