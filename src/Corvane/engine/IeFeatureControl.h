#pragma once
// The Internet Explorer feature-control values of the host program, written when the process
// runs with the Internet Explorer core. Main thread; never raises; failures are ignored.
#include <windows.h>

#include <string>

namespace engine {

// Under HKEY_LOCAL_MACHINE, value name = the host program's file name.
void SetIEFeatureControl();
// The same writes under `root` for `valueName`; answers whether anything changed (then
// WM_WININICHANGE has been broadcast).
bool WriteIeFeatureValues(HKEY root, const std::wstring& valueName);

}  // namespace engine
