#pragma once
// ASCII case folding of ANSI text that leaves double-byte characters alone: a trail byte of a
// code page 936 character may be an ASCII letter, and folding it would change the character.
#include <functional>
#include <string>

namespace script {

inline std::string FoldCase(const std::string& s, bool upper,
                            const std::function<bool(unsigned char)>& isLeadByte) {
  std::string out = s;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto ch = static_cast<unsigned char>(out[i]);
    if (ch >= 0x80) {
      if (isLeadByte && isLeadByte(ch)) ++i;  // skip the trail byte
      continue;
    }
    if (upper && ch >= 'a' && ch <= 'z') out[i] = static_cast<char>(ch - 32);
    if (!upper && ch >= 'A' && ch <= 'Z') out[i] = static_cast<char>(ch + 32);
  }
  return out;
}

// The first occurrence of `needle` at or after `from` (a character boundary) that starts on a
// character boundary: an ASCII needle must not match the trail byte of a double-byte character.
inline std::size_t FindText(const std::string& hay, const std::string& needle, std::size_t from,
                            const std::function<bool(unsigned char)>& isLeadByte) {
  std::size_t boundary = from;
  for (std::size_t at = hay.find(needle, from); at != std::string::npos;
       at = hay.find(needle, at + 1)) {
    if (!isLeadByte) return at;
    while (boundary < at) {
      boundary += isLeadByte(static_cast<unsigned char>(hay[boundary])) ? 2 : 1;
    }
    if (boundary == at) return at;
  }
  return std::string::npos;
}

}  // namespace script
