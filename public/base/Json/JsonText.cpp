/*
 * Turns ranges of wide text into pieces, kinds and numbers, and values back into text, without
 * building nodes. Skipping and matching work on a pointer pair and return end when nothing closes,
 * so a caller compares the result with end. MatchGroup can note the separators of a large group
 * while it looks for the closer; PiecesFromLayout later cuts the pieces from these notes, which
 * are offsets and so need the same text behind the opener. Text written by AppendEscaped is
 * restored by UnescapeTo. Malformed escapes and too deep nesting leave as EJsonException, while
 * the number parsers just return false.
 */
#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <limits>
#include <vector>

#include "Text/Utf.h"

namespace json::jsontext {

// Loops because a comment may be followed by more space or another comment. A "/" that starts no
// comment is left for the caller as ordinary text.
const wchar_t* SkipSpaceAndComments(const wchar_t* p, const wchar_t* end) {
  for (;;) {
    while (p < end && IsSpace(*p)) ++p;
    if (end - p < 2 || p[0] != L'/') return p;
    if (p[1] == L'/') {
      p += 2;
      while (p < end && *p != L'\n') ++p;
      if (p < end) ++p;
    } else if (p[1] == L'*') {
      // The closing "/" is looked for from the character after the opening "/".
      const wchar_t* q = p + 1;
      for (;;) {
        while (q < end && *q != L'/') ++q;
        if (q == end) return end;
        if (q[-1] == L'*') break;
        ++q;
      }
      p = q + 1;
    } else {
      return p;
    }
  }
}

const wchar_t* TrimBack(const wchar_t* begin, const wchar_t* end) {
  for (;;) {
    while (end > begin && IsSpace(end[-1])) --end;
    if (end - begin < 3 || end[-1] != L'/' || end[-2] != L'*') return end;
    const wchar_t* q = end - 3;  // start of "/*" at most here
    for (;; --q) {
      if (q[0] == L'/' && q[1] == L'*') break;
      if (q == begin) return end;
    }
    end = q;
  }
}

std::wstring_view TrimSpace(std::wstring_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

namespace {

// The characters that matter inside a bracket group (and, when its layout is noted, also
// separators and slashes).
struct GroupTable {
  bool special[128] = {};
  explicit GroupTable(std::string_view chars) {
    for (char c : chars) special[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(wchar_t c) const { return static_cast<std::uint32_t>(c) < 128 && special[c]; }
};
const GroupTable kGroup("\"[]{}");
const GroupTable kGroupLayout("\"[]{},:/");

// From just after an opening quote: the closing quote, or end. A backslash escapes the next
// character, so a quote closes when an even number of backslashes precedes it.
inline const wchar_t* SkipString(const wchar_t* p, const wchar_t* end) {
  const wchar_t* const start = p;
  // Most strings are short: look at them directly; search longer ones.
  for (const wchar_t* stop = std::min(end, p + 24); p < stop; ++p) {
    if (*p == L'"') return p;
    // Steps over the escaped character. If that one lies at stop, the search below takes over
    // there and finds the backslash by counting back.
    if (*p == L'\\' && ++p == stop) break;
  }
  if (p >= end) return end;
  while (p < end) {
    const wchar_t* q = std::wmemchr(p, L'"', std::size_t(end - p));
    if (!q) return end;
    // Counts the backslashes just before the quote, back to start at most. In a\\" there are two,
    // which escape each other, so the quote closes; in a\" there is one and the search goes on.
    const wchar_t* b = q;
    while (b > start && b[-1] == L'\\') --b;
    if ((q - b) % 2 == 0) return q;
    p = q + 1;
  }
  return end;
}

// A list whose first N items lie in place and the rest on the heap, so that the usual small
// group costs no allocation while depth and length stay unbounded by the stack.
template <typename T, std::size_t N>
class InlineFirst {
 public:
  // Items beyond the first N go to more_, and Pop takes from there first, so inline_ is full
  // whenever more_ holds anything. Back and Pop need a non-empty list.
  void Push(T item) {
    if (size_ < N)
      inline_[size_] = item;
    else
      more_.push_back(item);
    ++size_;
  }
  T Back() const { return size_ <= N ? inline_[size_ - 1] : more_.back(); }
  void Pop() {
    if (size_ > N) more_.pop_back();
    --size_;
  }
  std::size_t Size() const { return size_; }
  std::vector<T> ToVector() const {
    std::vector<T> all;
    all.reserve(size_);
    all.assign(inline_, inline_ + std::min(size_, N));
    all.insert(all.end(), more_.begin(), more_.end());
    return all;
  }

 private:
  T inline_[N];
  std::size_t size_ = 0;
  std::vector<T> more_;
};

}  // namespace

// p must be on one of the three openers. A stack holds the expected closers, and strings are
// jumped over so that brackets inside quotes do not count. A closer other than the innermost
// expected one is passed over: in [}] the "}" is ignored and the "]" matches.
const wchar_t* MatchGroup(const wchar_t* p, const wchar_t* end, const wchar_t* owner,
                          LayoutSink* sink) {
  if (*p == L'"') return SkipString(p + 1, end);
  const wchar_t* const opener = p;
  // Closers still expected, innermost last.
  InlineFirst<wchar_t, 64> closers;
  auto push = [&](wchar_t closer) {
    if (closers.Size() >= std::size_t(kJsonMaxNesting)) {
      RaiseParseError(owner,
                      L"nesting deeper than " + std::to_wstring(kJsonMaxNesting) + L" levels");
    }
    closers.Push(closer);
  };
  // Separators of the group's own level, when its layout is wanted.
  InlineFirst<std::uint32_t, 64> separators;
  bool slash = false;
  const GroupTable& table = sink ? kGroupLayout : kGroup;
  push(*p == L'[' ? L']' : L'}');
  ++p;
  while (p < end) {
    const wchar_t c = *p;
    if (!table(c)) {
      ++p;
      continue;
    }
    if (c == L'"') {
      p = SkipString(p + 1, end);
      if (p < end) ++p;
    } else if (c == L'[') {
      push(L']');
      ++p;
    } else if (c == L'{') {
      push(L'}');
      ++p;
    } else if (c == L',' || c == L':') {
      // Deeper separators belong to inner groups. In [1,{"a":2},3] only the commas at offsets 2
      // and 10 are noted.
      if (closers.Size() == 1) {
        separators.Push(std::uint32_t(p - opener) | (c == L':' ? kLayoutColon : 0));
      }
      ++p;
    } else if (c == L'/') {
      // A slash outside strings may start a comment, whose text could hold separators, so it rules
      // out a layout for this group.
      slash = true;
      ++p;
    } else {
      if (c == closers.Back()) {
        closers.Pop();
        if (closers.Size() == 0) {
          // Only the outermost group of this call is offered, and only while its offsets stay
          // clear of the kLayoutColon bit.
          if (sink && !slash && std::size_t(p - opener) >= kLayoutMinChars &&
              std::size_t(p - opener) < kLayoutColon) {
            sink->Keep(opener, p, separators.ToVector());
          }
          return p;
        }
      }
      ++p;
    }
  }
  return end;
}

// Cuts the pieces without looking at the characters between separators. For {"a":1,"b":2} the
// notes are the colon at 4, the comma at 6 and the colon at 10: the first piece is "a":1 with
// firstSub at offset 4, and the second starts after the comma.
void PiecesFromLayout(const wchar_t* opener, const wchar_t* closer,
                      const std::vector<std::uint32_t>& separators, PieceList& pieces) {
  const wchar_t* const end = closer;
  const wchar_t* p = SkipSpaceAndComments(opener + 1, end);
  if (p == end) return;
  pieces.Reserve(separators.size() + 1);
  Piece piece{p, p, 0, nullptr, 0};
  for (const std::uint32_t s : separators) {
    const wchar_t* at = opener + (s & ~kLayoutColon);
    if (s & kLayoutColon) {
      if (piece.subCount++ == 0) piece.firstSub = at;
      continue;
    }
    piece.end = TrimBack(piece.begin, at);
    pieces.Add(piece);
    p = SkipSpaceAndComments(at + 1, end);
    piece = Piece{p, p, piece.index + 1, nullptr, 0};
  }
  // The last piece has no separator behind it; after a trailing comma it is empty.
  piece.end = TrimBack(piece.begin, end);
  pieces.Add(piece);
}

// Returns false and leaves value untouched when there are no digits, another character turns up or
// the number does not fit. "-$FF" gives -255 and "0x10" gives 16.
bool ParseInt64(std::wstring_view s, std::int64_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) negative = s[i++] == L'-';
  bool hex = false;
  if (i < s.size() && (s[i] == L'$' || s[i] == L'x' || s[i] == L'X')) {
    hex = true, ++i;
  } else if (i + 1 < s.size() && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) {
    hex = true, i += 2;
  }
  if (i == s.size()) return false;
  std::uint64_t v = 0;
  if (hex) {
    if (s.size() - i > 16) return false;
    for (; i < s.size(); ++i) {
      const wchar_t c = s[i];
      const int d = text::HexDigitValue(c);
      if (d < 0) return false;
      v = (v << 4) | unsigned(d);
    }
    // Sixteen hexadecimal digits fill all 64 bits (two's complement).
    value = static_cast<std::int64_t>(negative ? 0 - v : v);
    return true;
  }
  const std::uint64_t limit =
      negative ? std::uint64_t(1) << 63 : std::uint64_t(std::numeric_limits<std::int64_t>::max());
  for (; i < s.size(); ++i) {
    const wchar_t c = s[i];
    if (c < L'0' || c > L'9') return false;
    const unsigned d = c - L'0';
    // Tests before multiplying, so v cannot wrap. With the positive limit 9223372036854775807 and
    // v = 922337203685477580, digit 7 passes and digit 8 fails; the negative limit is one higher
    // and lets the 8 through.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // Negating as unsigned also works for the magnitude 2^63, which has no positive int64
  // counterpart.
  value = static_cast<std::int64_t>(negative ? 0 - v : v);
  return true;
}

// One digit before or after the point is enough, so "5." and ".5" pass and "." fails. Checking the
// form also keeps out "inf" and "nan", which from_chars would accept.
bool ParseFloat(std::wstring_view s, double& value) {
  // Validate the form first, copying it to narrow text for from_chars (locale independent).
  std::string narrow;
  narrow.reserve(s.size());
  std::size_t i = 0;
  if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) {
    // from_chars does not take a leading "+", so only a minus is copied.
    if (s[i] == L'-') narrow += '-';
    ++i;
  }
  int digits = 0;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') narrow += char(s[i++]), ++digits;
  if (i < s.size() && s[i] == L'.') {
    narrow += '.', ++i;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') narrow += char(s[i++]), ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == L'e' || s[i] == L'E')) {
    narrow += 'e', ++i;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) narrow += char(s[i++]);
    int expDigits = 0;
    while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') narrow += char(s[i++]), ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != s.size()) return false;
  double d = 0;
  const auto r = std::from_chars(narrow.data(), narrow.data() + narrow.size(), d);
  if (r.ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow does not convert.
    if (std::strchr(narrow.c_str(), 'e') && std::strstr(narrow.c_str(), "e-")) {
      value = narrow[0] == '-' ? -0.0 : 0.0;
      return true;
    }
    return false;
  }
  if (r.ec != std::errc() || r.ptr != narrow.data() + narrow.size()) return false;
  value = d;
  return true;
}

namespace {

// Appends narrow ASCII characters as wide ones in one step.
void AppendNarrow(std::wstring& out, const char* begin, const char* end) {
  const std::size_t at = out.size();
  out.resize(at + std::size_t(end - begin));
  std::copy(begin, end, out.begin() + std::ptrdiff_t(at));
}

// Appends the exponent part "E20" / "E-7" (no "+", no leading zeros).
void AppendExponent(std::wstring& out, int exponent) {
  out += L'E';
  if (exponent < 0) out += L'-';
  char digits[8];
  const auto r = std::to_chars(digits, digits + sizeof digits, exponent < 0 ? -exponent : exponent);
  AppendNarrow(out, digits, r.ptr);
}

}  // namespace

void AppendFloat(std::wstring& out, double value) {
  if (!std::isfinite(value)) {
    out += L"null";  // JSON has no text for these
    return;
  }
  char buf[64];
  // At 15 digits the largest floats would round past the float range and not read back;
  // those take the shortest exact form.
  const bool nearMax = std::fabs(value) >= 1.797693134862315e308;
  const auto r = nearMax
                     ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general)
                     : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7".
  const char* e = std::find(buf, r.ptr, 'e');
  AppendNarrow(out, buf, e);
  if (e != r.ptr) {
    int exponent = 0;
    // The integer from_chars rejects "+", so it is stepped over. Going through a number also drops
    // the leading zero of "-07".
    std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exponent);
    AppendExponent(out, exponent);
  }
}

void AppendInt64(std::wstring& out, std::int64_t value) {
  char buf[24];
  // Most integers fit 32 bits, whose conversion avoids 64-bit division (a library call on
  // 32-bit x86).
  const bool small = value >= -std::int64_t(UINT32_MAX) && value <= std::int64_t(UINT32_MAX);
  char* p = buf;
  // The minus is written by hand and the magnitude converted as 32 bits: -5 becomes "-" and then
  // 5. Larger values, the smallest int64 among them, take the 64-bit conversion and are not
  // negated here.
  if (small && value < 0) *p++ = '-';
  const auto r = small
                     ? std::to_chars(p, buf + sizeof buf, std::uint32_t(value < 0 ? -value : value))
                     : std::to_chars(buf, buf + sizeof buf, value);
  AppendNarrow(out, buf, r.ptr);
}

bool EqualsNoCaseAscii(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::AsciiLower(a[i]) != text::AsciiLower(b[i])) return false;
  return true;
}

// The order of tests matters: a whole number would also pass ParseFloat, so ParseInt64 goes first,
// and 9223372036854775808, too large for it, becomes jvFloat. Groups and strings are judged by
// their first and last characters only, not by their content. Text that fits nothing ends as
// jvNull, just like a literal null.
JsonKind DetectKind(std::wstring_view t, std::int64_t& integer, double& number) {
  // A single character can only be a digit here. This also keeps a lone quote mark from counting
  // as both ends of a string, and front() from being called on empty text.
  if (t.size() < 2) return ParseInt64(t, integer) ? jvInteger : jvNull;
  const wchar_t first = t.front(), last = t.back();
  if (first == L'{' && last == L'}') return jvObject;
  if (first == L'[' && last == L']') return jvArray;
  if (first == L'"' && last == L'"') return jvString;
  if (EqualsNoCaseAscii(t, L"null")) return jvNull;
  if (EqualsNoCaseAscii(t, L"true") || EqualsNoCaseAscii(t, L"false")) return jvBoolean;
  if (ParseInt64(t, integer)) return jvInteger;
  if (ParseFloat(t, number)) return jvFloat;
  return jvNull;
}

namespace {

// Characters the writer escapes: control characters, '"', '/' and '\\'.
struct EscapeTable {
  bool escaped[128] = {};
  EscapeTable() {
    for (int c = 0; c < 0x20; ++c) escaped[c] = true;
    escaped[int('"')] = escaped[int('/')] = escaped[int('\\')] = true;
  }
};
const EscapeTable kEscape;

bool NeedsEscape(wchar_t c) {
  return static_cast<std::uint32_t>(c) < 128 && kEscape.escaped[static_cast<std::uint32_t>(c)];
}

}  // namespace

void AppendEscaped(std::wstring& out, std::wstring_view text) {
  std::size_t run = 0;  // start of the current run of characters copied unchanged
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (!NeedsEscape(c)) continue;
    wchar_t esc;
    switch (c) {
      case L'\b': esc = L'b'; break;
      case L'\t': esc = L't'; break;
      case L'\n': esc = L'n'; break;
      case L'\f': esc = L'f'; break;
      case L'\r': esc = L'r'; break;
      case L'"':
      case L'/':
      case L'\\': esc = c; break;
      default: esc = L'u';  // other control characters: JSON allows them only escaped
    }
    out.append(text.data() + run, i - run);
    out += L'\\';
    out += esc;
    if (esc == L'u') {
      static const wchar_t kHex[] = L"0123456789abcdef";
      out += L"00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    }
    run = i + 1;
  }
  out.append(text.data() + run, text.size() - run);
}

std::size_t UnescapeTo(std::wstring_view text, wchar_t* out, const wchar_t* owner) {
  std::size_t len = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    // A backslash at the very end escapes nothing and is copied.
    if (c != L'\\' || i + 1 >= text.size()) {
      out[len++] = c;
      continue;
    }
    const wchar_t n = text[++i];
    switch (n) {
      case L'b': out[len++] = L'\b'; break;
      case L'f': out[len++] = L'\f'; break;
      case L'n': out[len++] = L'\n'; break;
      case L'r': out[len++] = L'\r'; break;
      case L't': out[len++] = L'\t'; break;
      case L'u': {
        if (text.size() - (i + 1) < 4) RaiseParseError(owner, L"Json is not correct!");
        unsigned code = 0;
        for (std::size_t k = i + 1; k < i + 5; ++k) {
          const int d = text::HexDigitValue(text[k]);
          if (d < 0) {
            throw EJsonException(L"Illegal four-hex-digits \"" + std::wstring(text.substr(i + 1)) +
                                 L"\"");
          }
          code = code * 16 + unsigned(d);
        }
        i += 4;
        if constexpr (sizeof(wchar_t) == 4) {
          // 32-bit wide text: join an escaped surrogate pair into one character.
          if (code >= 0xDC00 && code <= 0xDFFF && len > 0 && out[len - 1] >= 0xD800 &&
              out[len - 1] <= 0xDBFF) {
            // In hexadecimal, D83D followed by DE00 gives 10000 + (3D << 10) + 200 = 1F600. The
            // high half already stored is overwritten, so len does not grow.
            out[len - 1] =
                wchar_t(0x10000 + ((unsigned(out[len - 1]) - 0xD800) << 10) + (code - 0xDC00));
            break;
          }
        }
        out[len++] = wchar_t(code);
        break;
      }
      default: out[len++] = n; break;
    }
  }
  return len;
}

std::wstring Unescape(std::wstring_view text, const wchar_t* owner) {
  if (text.find(L'\\') == std::wstring_view::npos) return std::wstring(text);
  std::wstring out(text.size(), L'\0');
  out.resize(UnescapeTo(text, out.data(), owner));
  return out;
}

void Raise(const wchar_t* owner, std::wstring_view text) {
  std::wstring msg = L"<";
  msg += owner;
  msg += L'>';
  msg += text;
  throw EJsonException(std::move(msg));
}

void RaiseParseError(const wchar_t* owner, std::wstring_view offending) {
  std::wstring text = L"parse error: ";
  text += offending;
  Raise(owner, text);
}

}  // namespace json::jsontext
