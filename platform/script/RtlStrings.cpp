// The run-time library's conversions, string routines, time and the message box.
#include <algorithm>
#include <chrono>

#include "Text/ValueText.h"
#include "script/Convert.h"
#include "script/Environment.h"
#include "script/Runtime.h"
#include "script/TextCase.h"

namespace script {
namespace {

// Copy, Delete and Insert take 1-based positions and clamp like the library always did.
std::string CopyText(const std::string& s, std::int64_t index, std::int64_t count) {
  // An index below 1 moves to 1 without reducing the count: Copy('hello', 0, 2) gives 'he'.
  if (index < 1) index = 1;
  if (count <= 0 || static_cast<std::uint64_t>(index) > s.size()) return std::string();
  const std::size_t from = static_cast<std::size_t>(index - 1);
  // The count is cut to what remains. Copy('hello', 4, 10) starts at offset 3, where 2 bytes are
  // left, and gives 'lo'.
  return s.substr(from, static_cast<std::size_t>(std::min<std::uint64_t>(
                            static_cast<std::uint64_t>(count), s.size() - from)));
}

// Searches in a folded copy when case is ignored but copies from the original, so untouched text
// keeps its case. Offsets found in hay are used in s, which holds only as long as FoldCase keeps
// the length and place of the bytes.
std::string Replace(const std::string& s, const std::string& from, const std::string& to,
                    std::int64_t flags, const std::function<bool(unsigned char)>& lead) {
  // Bits of the set TReplaceFlags: member 0, rfReplaceAll, is bit value 1 and member 1,
  // rfIgnoreCase, is 2. The order in AddEnum has to match.
  constexpr std::int64_t kReplaceAll = 1, kIgnoreCase = 2;
  // An empty pattern would never move `at` forward, and the loop below could not end.
  if (from.empty()) return s;
  const std::string hay = (flags & kIgnoreCase) ? FoldCase(s, false, lead) : s;
  const std::string needle = (flags & kIgnoreCase) ? FoldCase(from, false, lead) : from;
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t found = FindText(hay, needle, at, lead);
    if (found == std::string::npos) break;
    out.append(s, at, found - at);
    out += to;
    // The search goes on behind the match in the source, so inserted text is not searched again:
    // replacing 'a' by 'aa' in 'bab' ends with 'baab'.
    at = found + from.size();
    if (!(flags & kReplaceAll)) break;
  }
  out.append(s, at, std::string::npos);
  return out;
}

// AdjustLineBreaks: every CR, LF and CR LF becomes CR LF (or LF); an LF before a CR is a break
// of its own, as the library reads them.
std::string AdjustLineBreaksText(const std::string& s, bool crlf) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    out += crlf ? "\r\n" : "\n";
  }
  return out;
}

}  // namespace

void RegisterRtlStrings(Environment& env) {
  const BuiltinTypes& b = Builtins();
  env.AddConstant("True", &b.boolean, Value::Bool(true));
  env.AddConstant("False", &b.boolean, Value::Bool(false));
  env.AddConstant("MaxInt", &b.integer, Value::Int(2147483647));
  // The member order fixes the bit values Replace tests.
  const Type* flag = env.AddEnum("TReplaceFlag", {"rfReplaceAll", "rfIgnoreCase"});
  env.AddSet("TReplaceFlags", flag);

  env.AddFunction("function IntToStr(Value: Int64): string",
                  [](NativeArgs& a) { a.Result().SetStr(std::to_string(a.Int(0))); });
  // Read as Val reads them: blanks before the number only, nothing after it.
  for (const bool wide : {false, true}) {
    env.AddFunction(
        wide ? "function StrToInt64(S: string): Int64" : "function StrToInt(S: string): Integer",
        [wide](NativeArgs& a) {
          const auto v = ValInteger(a.Str(0), wide ? 64 : 32);
          if (v.code != 0) {
            throw Error("'" + a.Str(0) + "' is not a valid integer value",
                        ErrorClass::EConvertError);
          }
          a.Result().SetInt(v.value);
        });
  }
  env.AddFunction("function TryStrToInt(S: string; out Value: Integer): Boolean",
                  [](NativeArgs& a) {
                    const auto v = ValInteger(a.Str(0), 32);
                    // Value is written even when the text is no number, so a script has to look at
                    // the result before using it.
                    a.Cell(1).SetInt(v.value);
                    a.Result().SetBool(v.code == 0);
                  });
  env.AddFunction("function StrToIntDef(S: string; Default: Integer): Integer", [](NativeArgs& a) {
    const auto v = ValInteger(a.Str(0), 32);
    a.Result().SetInt(v.code == 0 ? v.value : a.Int(1));
  });
  env.AddFunction("function IntToHex(Value: Int64; Digits: Integer): string", [](NativeArgs& a) {
    std::int64_t v = a.Int(0);
    // A value that fits 32 bits is written as the 32-bit number it is (-1 is FFFFFFFF).
    std::uint64_t bits = static_cast<std::uint64_t>(v);
    // The upper half of a negative 32-bit value is dropped, while -2147483649 lies outside the
    // range and keeps its 16 digits: FFFFFFFF7FFFFFFF.
    if (v >= INT32_MIN && v <= std::int64_t{UINT32_MAX}) bits &= 0xFFFFFFFFu;
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Takes the lowest four bits each round and puts the digit in front. The body runs at least
    // once, so 0 gives '0'.
    do {
      out.insert(out.begin(), kHex[bits & 15]);
      bits >>= 4;
    } while (bits);
    // Digits is a minimum width, capped at 32: 255 with 4 digits gives 00FF, and a longer number
    // is not cut. The comparison is signed, so a negative width adds nothing.
    const std::int64_t digits = std::min<std::int64_t>(a.Int(1), 32);
    if (digits > static_cast<std::int64_t>(out.size())) {
      out.insert(0, static_cast<std::size_t>(digits) - out.size(), '0');
    }
    a.Result().SetStr(std::move(out));
  });
  env.AddFunction("function StrToFloat(S: string): Double", [](NativeArgs& a) {
    const auto v = ParseReal(a.Str(0));
    if (!v) {
      throw Error("'" + a.Str(0) + "' is not a valid floating point value",
                  ErrorClass::EConvertError);
    }
    a.Result().SetReal(*v);
  });
  env.AddFunction("function StrToFloatDef(S: string; Default: Double): Double", [](NativeArgs& a) {
    const auto v = ParseReal(a.Str(0));
    a.Result().SetReal(v ? *v : a.Real(1));
  });
  env.AddFunction("function QuotedStr(S: string): string", [](NativeArgs& a) {
    std::string out = "'";
    for (char c : a.Str(0)) {
      // A quote inside the text is doubled: it's becomes 'it''s'.
      if (c == '\'') out += '\'';
      out += c;
    }
    // The extra 1 is the closing quote, which is added only after the check.
    a.ctx.CheckStringLength(out.size() + 1, Pos{});
    a.Result().SetStr(out + "'");
  });
  // '-1' and '0' unless the words are asked for.
  env.AddFunction("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string",
                  [](NativeArgs& a) {
                    const bool b = a.Int(0) != 0;
                    a.Result().SetStr(a.Int(1) ? (b ? "True" : "False") : (b ? "-1" : "0"));
                  });
  env.AddFunction("function StrToBool(S: string): Boolean", [](NativeArgs& a) {
    // The variant conversion decides which texts count as booleans. Its own error is replaced by
    // one that names the text.
    try {
      a.Result().SetBool(VariantToBool(Value::Str(a.Str(0))));
    } catch (const Error&) {
      throw Error("'" + a.Str(0) + "' is not a valid boolean value", ErrorClass::EConvertError);
    }
  });
  env.AddFunction("function StrToBoolDef(S: string; Default: Boolean): Boolean", [](NativeArgs& a) {
    try {
      a.Result().SetBool(VariantToBool(Value::Str(a.Str(0))));
    } catch (const Error&) {
      a.Result().SetBool(a.Int(1) != 0);
    }
  });
  env.AddFunction("function FloatToStr(Value: Double): string",
                  [](NativeArgs& a) { a.Result().SetStr(RealToText(a.Real(0))); });
  env.AddFunction("function Round(X: Double): Int64",
                  [](NativeArgs& a) { a.Result().SetInt(RoundReal(a.Real(0))); });
  env.AddFunction("function Trunc(X: Double): Int64",
                  [](NativeArgs& a) { a.Result().SetInt(TruncReal(a.Real(0))); });

  env.AddFunction("function Copy(S: string; Index, Count: Integer): string",
                  [](NativeArgs& a) { a.Result().SetStr(CopyText(a.Str(0), a.Int(1), a.Int(2))); });
  // Pos is double-byte aware already, so AnsiPos is the same routine.
  for (const char* name : {"Pos", "AnsiPos"}) {
    env.AddFunction(
        std::string("function ") + name + "(Substr, S: string): Integer", [&env](NativeArgs& a) {
          const std::string& sub = a.Str(0);
          // An empty Substr is never searched for and gives 0. Otherwise the byte offset becomes a
          // 1-based position: 'lo' in 'hello' is found at 3 and returned as 4.
          const std::size_t at =
              sub.empty() ? std::string::npos : FindText(a.Str(1), sub, 0, env.isLeadByte);
          a.Result().SetInt(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
        });
  }
  env.AddFunction("procedure Delete(var S: string; Index, Count: Integer)", [](NativeArgs& a) {
    std::string& s = a.Cell(0).s;
    const std::int64_t index = a.Int(1), count = a.Int(2);
    // An index below 1 is not moved to 1 as in Copy and Insert; the string just stays as it is.
    if (index < 1 || static_cast<std::uint64_t>(index) > s.size() || count <= 0) return;
    // S is edited in place, and erase stops at the end by itself: Delete(S, 4, 10) on 'hello'
    // leaves 'hel'.
    s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  });
  env.AddFunction("procedure Insert(Source: string; var S: string; Index: Integer)",
                  [](NativeArgs& a) {
                    std::string& s = a.Cell(1).s;
                    std::int64_t index = a.Int(2);
                    if (index < 1) index = 1;
                    // One past the last character is the furthest place, and means append. For
                    // 'abc' an index of 9 becomes 4, offset 3.
                    if (static_cast<std::uint64_t>(index) > s.size() + 1)
                      index = std::int64_t(s.size()) + 1;
                    // The combined length is checked before S is touched.
                    a.ctx.CheckStringLength(s.size() + a.Str(0).size(), Pos{});
                    s.insert(static_cast<std::size_t>(index - 1), a.Str(0));
                  });
  // The position of the last character of S that is one of Delimiters (0: none); the trail byte of
  // a double-byte character is no character of its own.
  env.AddFunction("function LastDelimiter(Delimiters, S: string): Integer", [&env](NativeArgs& a) {
    const std::string& delimiters = a.Str(0);
    const std::string& s = a.Str(1);
    std::int64_t last = 0;
    // Runs forward although the last match is wanted, because a trail byte can only be told apart
    // by knowing the lead byte before it. For delimiters '.-' and 'a.b-c' the result goes from 2
    // to 4.
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (delimiters.find(s[i]) != std::string::npos) last = static_cast<std::int64_t>(i) + 1;
      // Steps over the trail byte. Without a lead-byte function each byte is a character.
      if (env.isLeadByte && env.isLeadByte(static_cast<unsigned char>(s[i]))) ++i;
    }
    a.Result().SetInt(last);
  });
  env.AddEnum("TTextLineBreakStyle", {"tlbsLF", "tlbsCRLF"});
  env.AddFunction(
      "function AdjustLineBreaks(S: string; Style: TTextLineBreakStyle = tlbsCRLF): string",
      [](NativeArgs& a) {
        // Ordinal 1 is tlbsCRLF, the default style; the order in AddEnum above decides this.
        std::string out = AdjustLineBreaksText(a.Str(0), a.Int(1) == 1);
        a.ctx.CheckStringLength(out.size(), Pos{});
        a.Result().SetStr(std::move(out));
      });
  env.AddFunction("function UpperCase(S: string): string", [&env](NativeArgs& a) {
    // isLeadByte is read from env at the time of the call, so the host may set it after
    // registration.
    a.Result().SetStr(FoldCase(a.Str(0), true, env.isLeadByte));
  });
  env.AddFunction("function LowerCase(S: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(FoldCase(a.Str(0), false, env.isLeadByte));
  });
  env.AddFunction("function Trim(S: string): string",
                  [](NativeArgs& a) { a.Result().SetStr(text::TrimControl(a.Str(0))); });
  env.AddFunction("function TrimLeft(S: string): string", [](NativeArgs& a) {
    a.Result().SetStr(text::TrimControl(a.Str(0), text::TrimEnds::Left));
  });
  env.AddFunction("function TrimRight(S: string): string", [](NativeArgs& a) {
    a.Result().SetStr(text::TrimControl(a.Str(0), text::TrimEnds::Right));
  });
  env.AddFunction("function AnsiUpperCase(S: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(FoldCase(a.Str(0), true, env.isLeadByte));
  });
  env.AddFunction("function AnsiLowerCase(S: string): string", [&env](NativeArgs& a) {
    a.Result().SetStr(FoldCase(a.Str(0), false, env.isLeadByte));
  });
  // Ordered as the bytes are (CompareStr) or as the bytes with ASCII letters in upper case
  // (CompareText: '_' comes after the letters); AnsiCompareText in the user's order.
  auto compareText = [&env](const std::string& a, const std::string& b) {
    const int order = FoldCase(a, true, env.isLeadByte).compare(FoldCase(b, true, env.isLeadByte));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  };
  auto compareAnsi = [&env, compareText](const std::string& a, const std::string& b) {
    // Without a host system there is no user's order to ask for, so the comparison falls back to
    // the plain one instead of raising an error.
    if (!env.system) return compareText(a, b);
    const int order = env.system->CompareText(a, b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  };
  env.AddFunction("function CompareStr(S1, S2: string): Integer", [](NativeArgs& a) {
    const int order = a.Str(0).compare(a.Str(1));
    a.Result().SetInt(order < 0 ? -1 : order > 0 ? 1 : 0);
  });
  env.AddFunction("function CompareText(S1, S2: string): Integer", [compareText](NativeArgs& a) {
    a.Result().SetInt(compareText(a.Str(0), a.Str(1)));
  });
  env.AddFunction("function SameText(S1, S2: string): Boolean", [compareText](NativeArgs& a) {
    a.Result().SetBool(compareText(a.Str(0), a.Str(1)) == 0);
  });
  env.AddFunction(
      "function AnsiCompareText(S1, S2: string): Integer",
      [compareAnsi](NativeArgs& a) { a.Result().SetInt(compareAnsi(a.Str(0), a.Str(1))); });
  env.AddFunction("function AnsiSameText(S1, S2: string): Boolean", [compareAnsi](NativeArgs& a) {
    a.Result().SetBool(compareAnsi(a.Str(0), a.Str(1)) == 0);
  });
  env.AddFunction("function UpCase(Ch: Char): Char", [](NativeArgs& a) {
    const std::int64_t c = a.Int(0);
    // Only a to z change, by the ASCII distance of 32 (97 becomes 65); other codes come back as
    // they are.
    a.Result().SetInt(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  env.AddFunction("function StringOfChar(Ch: Char; Count: Integer): string", [](NativeArgs& a) {
    const std::int64_t n = std::max<std::int64_t>(a.Int(1), 0);
    // Checked before the string is built, so a huge Count does not first claim the memory. A
    // negative Count has already become 0.
    a.ctx.CheckStringLength(static_cast<std::size_t>(n), Pos{});
    a.Result().SetStr(std::string(static_cast<std::size_t>(n), static_cast<char>(a.Int(0))));
  });
  env.AddFunction(
      "function StringReplace(S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string",
      [&env](NativeArgs& a) {
        // The result can be far longer than S, so its length is checked once the replacement is
        // done.
        std::string out = Replace(a.Str(0), a.Str(1), a.Str(2), a.Int(3), env.isLeadByte);
        a.ctx.CheckStringLength(out.size(), Pos{});
        a.Result().SetStr(std::move(out));
      });

  env.AddFunction("function GetTickCount: Cardinal", [](NativeArgs& a) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // Cut to 32 bits, so the count wraps to 0 about every 49.7 days. The clock's starting point is
    // unspecified; only differences between two calls mean something.
    a.Result().SetInt(static_cast<std::uint32_t>(ms));
  });
  env.AddFunction("procedure Sleep(Milliseconds: Cardinal)", [&env](NativeArgs& a) {
    // Waiting is left to the host's callback. Without one the call returns at once, and
    // ShowMessage below does nothing in the same way.
    if (env.onSleep) env.onSleep(static_cast<std::uint32_t>(a.Int(0)));
  });
  env.AddFunction("procedure ShowMessage(Msg: string)", [&env](NativeArgs& a) {
    if (env.onShowMessage) env.onShowMessage(a.Str(0));
  });
}

}  // namespace script
