/*
 * Cuts the sender's text into pieces as views and copies only the URL and the options, decoding
 * blanks in the URL alone.
 */
#include "windows/OpenCommand.h"

#include <algorithm>

namespace windows {
namespace {

// One pass: a long text full of "%20" costs no more than its length.
std::string BlanksForEscapes(std::string_view piece) {
  std::string out;
  out.reserve(piece.size());
  for (std::size_t i = 0; i < piece.size();) {
    if (piece.substr(i, 3) == "%20") {
      out += ' ';
      i += 3;
    } else {
      out += piece[i++];
    }
  }
  return out;
}

}  // namespace

std::optional<OpenCommand> ParseOpenCommand(std::string_view declared) {
  const std::string_view text = declared.substr(0, declared.find('\0'));
  std::string_view pieces[3];
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size() && count < 3;) {
    const std::size_t blank = std::min(text.find(' ', pos), text.size());
    // Repeated blanks make no empty piece, and text after the third piece is ignored: "core  a%20b
    // Title=x more" gives URL "a b" and options "Title=x".
    if (blank > pos) pieces[count++] = text.substr(pos, blank - pos);
    pos = blank + 1;
  }
  if (count < 3) return std::nullopt;
  return OpenCommand{BlanksForEscapes(pieces[1]), std::string(pieces[2])};
}

}  // namespace windows
