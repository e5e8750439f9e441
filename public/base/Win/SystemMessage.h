#pragma once
// The system's text for an error code (GetLastError), without the trailing line break: the one
// place that asks FormatMessage, so every module reports an error code the same way.
#include <windows.h>

#include <string>

namespace win {

// The system's text, or that of `module` (FORMAT_MESSAGE_FROM_HMODULE) when it is given; ""
// when neither has one. Trailing line breaks and blanks are removed.
std::wstring SystemText(DWORD code, HMODULE module = nullptr);
// SystemText, or "error <code>" when there is none.
std::wstring SystemMessage(DWORD code, HMODULE module = nullptr);

}  // namespace win
