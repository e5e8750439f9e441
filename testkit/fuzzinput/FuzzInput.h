#pragma once
// What fuzz targets share: an input cut into the several texts a reader takes, arguments written
// back the way a caller quotes them, texts in the other case, and a scratch file for readers of
// files.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Text/Utf.h"

namespace fuzzinput {

// The input cut at its zero bytes into `count` texts: the last one keeps any further zero bytes,
// texts the input does not reach are empty.
inline std::vector<std::string> Pieces(const std::uint8_t* data, std::size_t size,
                                       std::size_t count) {
  std::vector<std::string> pieces;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (pieces.size() + 1 < count) {
    const std::size_t cut = rest.find('\0');
    if (cut == std::string_view::npos) break;
    pieces.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut + 1);
  }
  pieces.emplace_back(rest);
  pieces.resize(count);
  return pieces;
}

// The same texts decoded from UTF-8 (what a wide reader is given).
inline std::vector<std::wstring> WidePieces(const std::uint8_t* data, std::size_t size,
                                            std::size_t count) {
  std::vector<std::wstring> wide;
  for (const std::string& piece : Pieces(data, size, count))
    wide.push_back(text::Utf8ToWide(piece));
  return wide;
}

// Arguments as a caller writes them on a command line: each in double quotes, one blank between.
// An argument without a double quote reads back as itself.
template <typename Char>
std::basic_string<Char> QuotedLine(const std::vector<std::basic_string<Char>>& args) {
  std::basic_string<Char> line;
  for (const auto& arg : args) {
    if (!line.empty()) line += Char(' ');
    line += Char('"');
    line += arg;
    line += Char('"');
  }
  return line;
}

// The text with the case of its ASCII letters swapped: what a reader that ignores case must read
// as the text itself.
template <typename Char>
std::basic_string<Char> AsciiCaseSwapped(std::basic_string<Char> text) {
  for (Char& c : text) {
    if (c >= Char('a') && c <= Char('z')) {
      c = Char(c - 32);
    } else if (c >= Char('A') && c <= Char('Z')) {
      c = Char(c + 32);
    }
  }
  return text;
}

// A file of this process (in memory-backed storage where there is some), removed when the run
// ends.
inline const std::wstring& ScratchFile() {
  static char path[96];
  static const std::wstring wide = [] {
    const char* folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::snprintf(path, sizeof path, "%s/corvane-fuzz-%d.scratch", folder, int(::getpid()));
    std::atexit([] { std::remove(path); });
    return text::Utf8ToWide(path);
  }();
  return wide;
}

}  // namespace fuzzinput
