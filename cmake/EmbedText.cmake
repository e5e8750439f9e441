# Writes a C++ header that holds one text file as a constant (run at build time with cmake -P):
#   cmake -DINPUT=<text file> -DOUTPUT=<header> -DNAMESPACE=<namespace> -DNAME=<constant>
#         -P EmbedText.cmake
# The header is rewritten only when its content changes, so its users recompile only then.
file(READ "${INPUT}" content)
string(FIND "${content}" ")EMBED\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw-string delimiter )EMBED\"")
endif()
get_filename_component(source "${INPUT}" NAME)
set(header "#pragma once\n// Generated at build time from ${source}; edit that file instead.\n")
string(APPEND header "namespace ${NAMESPACE} {\n\ninline constexpr char ${NAME}[] = R\"EMBED(")
string(APPEND header "${content})EMBED\";\n\n}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}.tmp" "${header}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
