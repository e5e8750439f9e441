#pragma once
// New GUIDs as the system writes them: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Any thread.
#include <string>

namespace win {

std::wstring NewGuidText();

}  // namespace win
