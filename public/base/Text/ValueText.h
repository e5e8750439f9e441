#pragma once
// Reading and writing numbers and Booleans as text, the way the framework's settings and
// parameter bags store them. Pure code: builds natively too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// A 32-bit integer: optional leading blanks, optional sign, decimal digits, or hexadecimal
// after "$" or "0x". Anything else (also trailing characters or overflow) is not a number.
std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<std::int32_t> ParseInt(std::wstring_view text);
std::int32_t StrToIntDef(std::string_view text, std::int32_t def);
std::int32_t StrToIntDef(std::wstring_view text, std::int32_t def);

// "true"/"false" in any case, or an integer (0 false, any other true).
std::optional<bool> ParseBool(std::string_view text);
std::optional<bool> ParseBool(std::wstring_view text);
bool StrToBoolDef(std::string_view text, bool def);
bool StrToBoolDef(std::wstring_view text, bool def);

// A decimal floating-point number with "." as separator and an optional exponent.
std::optional<double> ParseFloat(std::string_view text);
// General format with up to 15 significant digits: 1.5 -> "1.5", 100 -> "100", 1e20 -> "1E20".
std::string FloatToText(double value);

// Case folding of names of keys, sections and macros (simple letter case mapping, as
// WideEqualsNoCase compares them).
std::wstring LowerText(std::wstring_view s);
// Without leading and trailing blanks, tabs and line ends.
std::wstring Trim(std::wstring_view s);
std::string Trim(std::string_view s);
// Without the control characters and spaces (every character up to ' ', compared unsigned) at the
// ends `ends` names: Delphi's Trim, TrimLeft and TrimRight.
enum class TrimEnds { Both, Left, Right };
std::wstring TrimControl(std::wstring_view s, TrimEnds ends = TrimEnds::Both);
std::string TrimControl(std::string_view s, TrimEnds ends = TrimEnds::Both);
// Position of `needle` in `haystack` from `from` on, compared without regard to case.
std::size_t FindNoCase(std::wstring_view haystack, std::wstring_view needle, std::size_t from = 0);
bool StartsWithNoCase(std::wstring_view s, std::wstring_view prefix);
// The texts between the `separator`s of `text` (one empty part for an empty text); views into
// `text`.
std::vector<std::wstring_view> SplitOn(std::wstring_view text, wchar_t separator);

}  // namespace text
