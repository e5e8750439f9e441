#pragma once
// "Config\EnviParams.cfg" below the program's folder (a JSON object of sections) and what the
// start-up reads from it. Pure code: the callers read the file.
#include <string>
#include <string_view>

namespace velmont::logic {

// The value of `key` in `section` (both found without regard to case, the first match wins) as
// text with blanks trimmed; `def` when the text is not JSON, the section or key is missing or
// the value is empty.
std::wstring ReadEnviParamsValue(std::wstring_view jsonText, std::wstring_view section,
                                 std::wstring_view key, const std::wstring& def);

// The sibling mode's environment: the object member "EnviParams" (exact name) with "areaCode"
// beginning with "13" and "appID" equal to "HB_VESK_YQHS" (both without regard to case; the
// member names exact).
bool IsQovHandOffEnvironment(std::wstring_view jsonText);

// The application ID: the EnviParams value, else the manifest's top-level "AppID" (exact key),
// else "KQCorvane".
std::wstring ChooseAppId(const std::wstring& enviParamsValue, std::wstring_view manifestText);

}  // namespace velmont::logic
