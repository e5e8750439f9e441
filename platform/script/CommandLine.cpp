/*
 * Picks one parameter out of a command line by scanning from its start on each call and counting
 * until the wanted one is complete.
 */
#include "script/CommandLine.h"

namespace script {

std::string CommandLineParam(std::string_view line, std::int64_t index) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::size_t i = 0;
  for (std::int64_t n = 0;; ++n) {
    for (;;) {
      while (i < line.size() && blank(line[i])) ++i;
      if (line.compare(i, 2, "\"\"") != 0) break;
      i += 2;
    }
    if (i >= line.size()) return std::string();
    std::string param;
    while (i < line.size() && !blank(line[i])) {
      if (line[i] != '"') {
        param += line[i++];
        continue;
      }
      // A quote that is never closed takes the rest of the line, blanks included.
      for (++i; i < line.size() && line[i] != '"'; ++i) param += line[i];
      if (i < line.size()) ++i;  // the closing quote
    }
    if (n == index) return param;
  }
}

}  // namespace script
