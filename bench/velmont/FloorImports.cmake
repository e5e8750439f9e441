# Run at build time (cmake -P): makes the start-up floor program import exactly the system
# libraries that the client's binaries of this tree import, so that the loader maps and
# initialises the same ones in both. Reads the imports of each binary with objdump; a library
# that lies in the client's folder (the C++ runtime) is the client's own and left out. For each
# system library it writes an import library (dlltool) that binds one function the client
# imports from it under a name of our own, and a source that takes the address of each.
#
#   -DOBJDUMP= -DDLLTOOL= -DAR=   the tree's binary tools
#   -DPROGRAM= -DLIBRARY=         the client's main program and framework library
#   -DAPP_DIR=                    the folder they lie in
#   -DOUT_DIR=                    where FloorImports.cpp and libfloor_imports.a are written
cmake_minimum_required(VERSION 3.20)

set(libraries)  # lower-case names, in the order first seen
foreach(binary ${PROGRAM} ${LIBRARY})
  execute_process(COMMAND ${OBJDUMP} -p ${binary} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the imports of ${binary}")
  endif()
  # Neither ";" nor an unbalanced "[" may stand in a list element.
  string(REGEX REPLACE "[][;]" " " dump "${dump}")
  string(REPLACE "\n" ";" lines "${dump}")
  set(current)
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*DLL Name: (.+)$")
      string(STRIP "${CMAKE_MATCH_1}" dll)
      string(TOLOWER "${dll}" key)
      set(current)
      if(NOT EXISTS ${APP_DIR}/${dll} AND NOT key IN_LIST libraries)
        list(APPEND libraries ${key})
        set(dll_${key} ${dll})
        set(current ${key})
      endif()
    elseif(NOT line MATCHES "^[ \t]")
      set(current)  # the import table ended
    elseif(current AND NOT DEFINED function_${current}
           AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+[0-9]+[ \t]+([A-Za-z_][A-Za-z0-9_@?$]*)[ \t]*$")
      # The first function the client imports by name (not by ordinal) from this library.
      set(function_${current} ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()

file(MAKE_DIRECTORY ${OUT_DIR}/defs)
set(source "// Generated at build time from the client's imports: one function of each system library.\n")
set(addresses)
set(mri "create ${OUT_DIR}/libfloor_imports.a.tmp\n")
set(index 0)
foreach(key ${libraries})
  if(NOT DEFINED function_${key})
    message(FATAL_ERROR "the client imports nothing by name from ${dll_${key}}")
  endif()
  string(MAKE_C_IDENTIFIER "floor_import_${index}" symbol)
  file(WRITE ${OUT_DIR}/defs/${index}.def
       "LIBRARY \"${dll_${key}}\"\nEXPORTS\n${symbol} == ${function_${key}}\n")
  execute_process(COMMAND ${DLLTOOL} -d ${OUT_DIR}/defs/${index}.def
                          -l ${OUT_DIR}/defs/lib${index}.a -t floor_imp_${index}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dlltool failed for ${dll_${key}}")
  endif()
  string(APPEND mri "addlib ${OUT_DIR}/defs/lib${index}.a\n")
  string(APPEND source "extern \"C\" void ${symbol}();  // ${dll_${key}}: ${function_${key}}\n")
  string(APPEND addresses "    reinterpret_cast<const void*>(&${symbol}),\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "no system library found among the imports of ${PROGRAM} and ${LIBRARY}")
endif()
string(APPEND mri "save\nend\n")
file(REMOVE ${OUT_DIR}/libfloor_imports.a.tmp)
file(WRITE ${OUT_DIR}/floor.mri "${mri}")
execute_process(COMMAND ${AR} -M INPUT_FILE ${OUT_DIR}/floor.mri RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ar could not join the import libraries")
endif()
file(RENAME ${OUT_DIR}/libfloor_imports.a.tmp ${OUT_DIR}/libfloor_imports.a)
string(APPEND source "\nextern const void* const kFloorImports[] = {\n${addresses}};\n"
       "extern const unsigned kFloorImportCount = ${index};\n")
file(WRITE ${OUT_DIR}/FloorImports.cpp.tmp "${source}")
file(COPY_FILE ${OUT_DIR}/FloorImports.cpp.tmp ${OUT_DIR}/FloorImports.cpp ONLY_IF_DIFFERENT)
