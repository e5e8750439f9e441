#pragma once
// Text algorithms of the JSON model: the lenient grammar's whitespace and comment skipping,
// group matching, the piece splitter, kind detection, numbers, escaping. Pure code.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "JsonIntf.h"

namespace json::jsontext {

inline bool IsSpace(wchar_t c) { return static_cast<std::uint32_t>(c) <= 32; }

// Skips whitespace, "//" comments (through the line feed) and "/*" comments.
const wchar_t* SkipSpaceAndComments(const wchar_t* p, const wchar_t* end);
// Removes trailing whitespace and trailing block comments; a trailing "//" comment stays.
const wchar_t* TrimBack(const wchar_t* begin, const wchar_t* end);
// Trims whitespace (codes up to 32) from both ends.
std::wstring_view TrimSpace(std::wstring_view text);

// Layout of a large group, noted while a container's scan matched it: the positions of the
// "," and ":" on the group's own level (offsets from its opener; bit 31 marks ":"). The
// group's own parse then needs no second scan. Only groups without "/" outside strings (so
// without comments) get one.
constexpr std::size_t kLayoutMinChars = 2048;
constexpr std::uint32_t kLayoutColon = 0x80000000u;
class LayoutSink {
 public:
  virtual void Keep(const wchar_t* opener, const wchar_t* closer,
                    std::vector<std::uint32_t>&& separators) = 0;

 protected:
  ~LayoutSink() = default;
};

// From an opener (double quote, "[" or "{") at p: the matching closer, or end. Iterative; a
// nesting deeper than kJsonMaxNesting raises "<owner>parse error: ...". With a sink, the
// layout of a large bracket group goes to it.
const wchar_t* MatchGroup(const wchar_t* p, const wchar_t* end, const wchar_t* owner,
                          LayoutSink* sink = nullptr);

// One piece found by ScanPieces: trimmed text, its index, and where the sub-separator (if one
// was asked for) occurs on the piece's own level.
struct Piece {
  const wchar_t* begin;
  const wchar_t* end;
  int index;
  const wchar_t* firstSub;  // nullptr when the sub-separator does not occur
  int subCount;
};

// The piece splitter. sink(const Piece&) is called for every piece (the last may be empty);
// nothing when the range holds only whitespace and comments. Returns the number of pieces.
template <class Sink>
int ScanPieces(const wchar_t* begin, const wchar_t* end, wchar_t separator, wchar_t subSeparator,
               bool trackSub, const wchar_t* owner, Sink&& sink, LayoutSink* layouts = nullptr) {
  const wchar_t* p = SkipSpaceAndComments(begin, end);
  if (p == end) return 0;
  Piece piece{p, p, 0, nullptr, 0};
  while (p < end) {
    const wchar_t c = *p;
    if (c == separator) {
      piece.end = TrimBack(piece.begin, p);
      sink(static_cast<const Piece&>(piece));
      p = SkipSpaceAndComments(p + 1, end);
      piece = Piece{p, p, piece.index + 1, nullptr, 0};
      continue;
    }
    if (c == L'"' || c == L'[' || c == L'{') {
      p = MatchGroup(p, end, owner, layouts);
      if (p < end) ++p;
    } else {
      if (trackSub && c == subSeparator) {
        if (piece.subCount++ == 0) piece.firstSub = p;
      }
      ++p;
    }
    if (p < end && (IsSpace(*p) || *p == L'/')) p = SkipSpaceAndComments(p, end);
  }
  piece.end = TrimBack(piece.begin, end);
  sink(static_cast<const Piece&>(piece));
  return piece.index + 1;
}

// Pieces gathered first, so a container can size its list once. Short lists stay on the stack.
class PieceList {
 public:
  void Add(const Piece& p) {
    if (count_ < kInline)
      inline_[count_] = p;
    else
      more_.push_back(p);
    ++count_;
  }
  void Reserve(std::size_t n) {
    if (n > kInline) more_.reserve(n - kInline);
  }
  std::size_t Size() const { return count_; }
  const Piece& operator[](std::size_t i) const {
    return i < kInline ? inline_[i] : more_[i - kInline];
  }

 private:
  static constexpr std::size_t kInline = 24;
  Piece inline_[kInline];
  std::vector<Piece> more_;
  std::size_t count_ = 0;
};

// The pieces of a group's content from its layout, as ScanPieces would find them.
void PiecesFromLayout(const wchar_t* opener, const wchar_t* closer,
                      const std::vector<std::uint32_t>& separators, PieceList& pieces);

// Numbers. Integers: optional sign, decimal digits, or hexadecimal digits after "0x", "0X",
// "x", "X" or "$". Floats always use "." as the decimal separator, whatever the locale.
bool ParseInt64(std::wstring_view text, std::int64_t& value);
bool ParseFloat(std::wstring_view text, double& value);
// General format, 15 significant digits, "." separator ("1.5", "1E20", "1.5E-7").
void AppendFloat(std::wstring& out, double value);
void AppendInt64(std::wstring& out, std::int64_t value);

// Kind of a text (trimmed by the caller), with the number already converted.
JsonKind DetectKind(std::wstring_view text, std::int64_t& integer, double& number);

void AppendEscaped(std::wstring& out, std::wstring_view text);
// owner names the node class for the short-escape parse error. UnescapeTo writes at most
// text.size() characters and returns how many.
std::wstring Unescape(std::wstring_view text, const wchar_t* owner);
std::size_t UnescapeTo(std::wstring_view text, wchar_t* out, const wchar_t* owner);

// "<owner>text"
[[noreturn]] void Raise(const wchar_t* owner, std::wstring_view text);
[[noreturn]] void RaiseParseError(const wchar_t* owner, std::wstring_view offending);

bool EqualsNoCaseAscii(std::wstring_view a, std::wstring_view b);

}  // namespace json::jsontext
