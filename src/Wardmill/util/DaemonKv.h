#pragma once
// The daemon's KvList routines: the shared KvList format ("name=value;...", "=" and ";" escaped
// in values) with names compared with regard to case. Pure code: builds natively too.
#include <string>
#include <string_view>

namespace wardmill {

std::wstring KvEscape(std::wstring_view value);
std::wstring KvUnescape(std::wstring_view value);
// The first non-empty value of an item named exactly `name`, unescaped; "" when none.
std::wstring KvGet(std::wstring_view text, std::wstring_view name);
// Replaces the value of the item named exactly `name` (the text is rebuilt, each item followed
// by ";") or appends the item; an empty text becomes "name=value".
std::wstring KvSet(std::wstring_view text, std::wstring_view name, std::wstring_view value);

}  // namespace wardmill
