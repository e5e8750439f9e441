/*
 * Breaks an edit mask into places, each a mask character or a literal, and converts text between a
 * script's form and the edit box's form. The constructor builds the places once; the other methods
 * walk them in step with the shown text, so its character i belongs to place i.
 */
#include "scripthost/EditMask.h"

#include <cctype>
#include <cstring>

namespace scripthost {
namespace {
constexpr char kMaskChars[] = "09#LlAaCc";
}

EditMask::EditMask(const std::string& mask) {
  // "mask;keep;blank": the two fields after the last separators.
  std::string body = mask;
  // Read from the end: "!999-9999;1;_" gives blank '_', keep "1" and the body "!999-9999". With
  // one separator, as in "99;0", only the keep field is present and the blank stays '_'.
  const std::size_t last = mask.rfind(';');
  if (last != std::string::npos && last > 0) {
    const std::size_t first = mask.rfind(';', last - 1);
    if (first != std::string::npos) {
      keepLiterals_ = mask.substr(first + 1, last - first - 1) != "0";
      if (last + 1 < mask.size()) blank_ = mask[last + 1];
      body = mask.substr(0, first);
    } else {
      keepLiterals_ = mask.substr(last + 1) != "0";
      body = mask.substr(0, last);
    }
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    // A backslash at the very end has nothing to escape and becomes a literal itself.
    if (c == '\\' && i + 1 < body.size()) {
      places_.push_back({0, body[++i]});
    } else if (c == '<' || c == '>' || c == '!') {
      continue;
    } else if (std::strchr(kMaskChars, c)) {
      places_.push_back({c, 0});
    } else {
      places_.push_back({0, c});
    }
  }
}

bool EditMask::Fits(char mask, char c) {
  const auto u = static_cast<unsigned char>(c);
  switch (mask) {
    case '0':
    case '9': return std::isdigit(u) != 0;
    case '#': return std::isdigit(u) || c == '+' || c == '-';
    case 'L':
    // Bytes from 0x80 up pass as letters, whatever isalpha says of them.
    case 'l': return std::isalpha(u) || u >= 0x80;
    case 'A':
    case 'a': return std::isalnum(u) || u >= 0x80;
    default: return true;
  }
}

std::string EditMask::EditText(const std::string& text) const {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const Place& p = places_[i];
    if (!p.mask) {
      out += p.literal;
      if (keepLiterals_ && next < text.size()) ++next;  // the text has the literal here too
      continue;
    }
    // A space in the text marks an unfilled place, the reverse of what Text writes for a blank.
    out += next < text.size() && text[next] != ' ' ? text[next] : blank_;
    if (next < text.size()) ++next;
  }
  return out;
}

std::string EditMask::Text(const std::string& editText) const {
  std::string out;
  for (std::size_t i = 0; i < places_.size() && i < editText.size(); ++i) {
    const Place& p = places_[i];
    if (!p.mask) {
      if (keepLiterals_) out += p.literal;
    } else {
      out += editText[i] == blank_ ? ' ' : editText[i];
    }
  }
  // Trailing unfilled places are cut, inner ones stay: for 999-9999 without literals, "12_-3___"
  // becomes "12 3".
  const std::size_t end = out.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : out.substr(0, end + 1);
}

bool EditMask::Valid(const std::string& editText) const {
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const Place& p = places_[i];
    if (!p.mask) continue;
    // Places past the end of the text count as blank.
    const char c = i < editText.size() ? editText[i] : blank_;
    const bool empty = c == blank_ || c == ' ';
    const bool required = p.mask == '0' || p.mask == 'L' || p.mask == 'A' || p.mask == 'C';
    if (empty ? required : !Fits(p.mask, c)) return false;
  }
  return true;
}

}  // namespace scripthost
