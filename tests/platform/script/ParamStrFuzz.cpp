// ParamStr's reading of an arbitrary command line: no parameter keeps a double quote, an index
// before the first or past the last reads "", and the parameters (up to the first empty one)
// written back quoted read back the same, each at its index.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzinput/FuzzInput.h"
#include "script/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> params;
  for (std::int64_t i = 0;; ++i) {
    std::string param = script::CommandLineParam(line, i);
    if (param.find('"') != std::string::npos) __builtin_trap();
    if (param.empty()) break;
    // Each parameter takes at least one character of the line.
    if (std::size_t(i) >= line.size()) __builtin_trap();
    params.push_back(std::move(param));
  }
  if (!script::CommandLineParam(line, -1).empty()) __builtin_trap();
  const std::string written = fuzzinput::QuotedLine(params);
  for (std::size_t i = 0; i <= params.size(); ++i) {
    if (script::CommandLineParam(written, std::int64_t(i)) !=
        (i < params.size() ? params[i] : std::string()))
      __builtin_trap();
  }
  return 0;
}
