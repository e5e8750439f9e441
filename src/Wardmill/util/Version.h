#pragma once
// Version texts of the daemon: "V" + major (1-2 digits) + "." + minor (1 character) + "." + a
// tail of 1-3 characters, brought to one width so that versions order byte by byte.
// Pure code: builds natively too.
#include <string>
#include <string_view>

namespace wardmill {

// "V1.0.0.5" -> "V01.0.0.5", "v2.3.7" -> "V02.3.007"; "" for every text not of that form.
std::wstring NormalizeVersion(std::wstring_view text);
// True when the normalized candidate sorts after the normalized installed version (an
// installed version that does not normalize counts as the lowest).
bool IsNewer(std::wstring_view installed, std::wstring_view candidate);

}  // namespace wardmill
