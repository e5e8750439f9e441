#pragma once
// Decisions of the engine start-up that need no system calls: the locale, the engine library's
// candidate paths, the switches of the command-line hook and the browser-emulation value.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rules {

// "zh-CN" for the language identifier 2052 or a language name containing "中文", else "".
std::wstring ChooseCefLocale(unsigned languageId, const std::wstring& languageName);

// The first existing of "d:\Tamberk\CommonFiles\CefLib\3.1650\libcef.dll",
// "d:\Tamberk\CommonFiles\CefLib\libcef.dll" and "d:\Tamberk\CefLib\libcef.dll"; the last
// one when none exists.
std::wstring FindCefLibOnDrive(wchar_t drive,
                               const std::function<bool(const std::wstring&)>& exists);
// The engine library to load, searched in order: in programFolder + "CefLib", in programFolder,
// on the system drive, on drive C:; "" when no candidate exists.
std::wstring FindCefLibrary(const std::wstring& programFolder, wchar_t systemDrive,
                            const std::function<bool(const std::wstring&)>& exists);

// Switches the command-line hook appends, in order (name, value; value "" for a plain switch).
// disableGpuIni: [system] disable-gpu of config.ini as read (nullopt when the file or key is
// missing).
std::vector<std::pair<std::wstring, std::wstring>> CefStartupSwitches(
    bool singleProcess, const std::optional<std::wstring>& disableGpuIni,
    const std::wstring& proxyServer);

// FEATURE_BROWSER_EMULATION value for the installed Internet Explorer "Version" text.
unsigned long IeEmulationValue(const std::wstring& versionText);

}  // namespace rules
