#pragma once
// Single-byte name-value texts "name=value;..." exchanged with outside libraries and shared
// blocks: names match with regard to case, values are escaped ("=" as "&eq%", ";" as "&lim%",
// EncodeKvValue / DecodeKvValue of KvList.h). Pure code.
#include <string>
#include <string_view>

#include "Text/KvList.h"

namespace text {

// The decoded value of the first item named exactly `name`; `defaultValue` when there is none.
// An item name starts the text or follows a ";", so "Id" never matches inside "ProcessId=".
std::string GetKvPairValue(std::string_view text, std::string_view name,
                           std::string_view defaultValue);
// name + "=" + encoded value + ";".
std::string MakeKvPair(std::string_view name, std::string_view value);

// The same for wide KvLists (the application repository's parameters).
std::wstring GetKvPairValueW(std::wstring_view text, std::wstring_view name,
                             std::wstring_view defaultValue = {});
std::wstring MakeKvPairW(std::wstring_view name, std::wstring_view value);

}  // namespace text
