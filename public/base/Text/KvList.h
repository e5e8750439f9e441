#pragma once
// KvList: a parameter text of items "name=value", separated by ";". Inside values "=" is
// written "&eq%" and ";" is written "&lim%"; names are matched without regard to case.
// Pure code: builds natively too.
#include <string>
#include <string_view>

namespace text {

// Equality of two ANSI names without regard to case.
using KvNameEquals = bool (*)(std::string_view, std::string_view);

// Folds ASCII letters only outside double-byte characters of code page 936 (a lead byte
// 0x81..0xFE takes the next byte with it: its trail byte may look like an ASCII capital).
bool Cp936NameEqualsNoCase(std::string_view a, std::string_view b);

// ANSI master form.
std::string EncodeKvValue(std::string_view value);
std::string DecodeKvValue(std::string_view value);
// Decoded value of the first item named `name` whose raw value is not empty; "" when none.
std::string GetKvValue(std::string_view list, std::string_view name,
                       KvNameEquals equals = Cp936NameEqualsNoCase);
// Sets the first item named `name` (rebuilding the list) or appends a new item.
std::string SetKvValue(std::string_view list, std::string_view name, std::string_view value,
                       KvNameEquals equals = Cp936NameEqualsNoCase);

// Wide form.
std::wstring EncodeKvValueW(std::wstring_view value);
// Decodes the escapes without regard to their case ("&LIM%" is ";" too).
std::wstring DecodeKvValueW(std::wstring_view value);
// Finds ";" + encoded name + "=" without regard to case in ";" + the trimmed list; the value
// runs to the next ";". The first occurrence wins, even with an empty value.
std::wstring GetKvValueW(std::wstring_view list, std::wstring_view name);

}  // namespace text
