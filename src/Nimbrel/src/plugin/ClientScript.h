#pragma once
// The page-side client script as the plug-in serves it: the script's URL placeholder filled with
// the module URL of the request that loads it.
#include <string>

namespace nimbrel::plugin {

// `script` with its first "%url%" (in any letter case) replaced by `url`; later placeholders and
// a script without one stay as they are.
std::wstring WithModuleUrl(const std::wstring& script, const std::wstring& url);

}  // namespace nimbrel::plugin
