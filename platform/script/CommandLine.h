#pragma once
// ParamStr's reading of a command line: parameters are separated by blanks (anything up to
// ' '); a '"' starts or ends a quoted part that may hold blanks (the quotes are dropped); a '""'
// before a parameter is skipped. Parameter 0 is the program as the line names it.
#include <cstdint>
#include <string>
#include <string_view>

namespace script {

// The parameter `index` of `line`; "" when the line has fewer.
std::string CommandLineParam(std::string_view line, std::int64_t index);

}  // namespace script
