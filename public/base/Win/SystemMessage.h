#pragma once
// The system's text for an error code (GetLastError), without the trailing line break.
#include <windows.h>

#include <string>

namespace win {

// "error <code>" when the system has no text for it.
std::wstring SystemMessage(DWORD code);

}  // namespace win
