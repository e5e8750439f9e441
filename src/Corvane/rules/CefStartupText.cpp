/*
 * The start-up choices for the browser engine are worked out here from values the caller passes
 * in. The functions keep no state, and the library search reaches the disk only through the exists
 * callback. FindCefLibrary builds on FindCefLibOnDrive, while the switch list and the emulation
 * value both read their numbers through ToInt.
 */
#include "rules/CefStartupText.h"

#include <cwchar>

#include "Text/ValueText.h"

namespace rules {

namespace {

using text::Trim;

// A whole decimal integer (optional sign), as the framework's integer conversion reads it.
std::optional<long> ToInt(const std::wstring& s) {
  std::wstring t = Trim(s);
  if (t.empty()) return std::nullopt;
  wchar_t* end = nullptr;
  long v = std::wcstol(t.c_str(), &end, 10);
  // "12x" stops at the x, short of the end, and gives no value rather than 12.
  if (end != t.c_str() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

std::wstring ChooseCefLocale(unsigned languageId, const std::wstring& languageName) {
  if (languageId == 2052 || languageName.find(L"中文") != std::wstring::npos) return L"zh-CN";
  return L"";
}

std::wstring FindCefLibOnDrive(wchar_t drive,
                               const std::function<bool(const std::wstring&)>& exists) {
  const std::wstring root = std::wstring(1, drive) + L":\\Tamberk\\";
  const std::wstring candidates[] = {root + L"CommonFiles\\CefLib\\3.1650\\libcef.dll",
                                     root + L"CommonFiles\\CefLib\\libcef.dll",
                                     root + L"CefLib\\libcef.dll"};
  for (auto& c : candidates)
    if (exists(c)) return c;
  // This path is returned although its probe failed, so a non-empty result does not prove that the
  // file exists; FindCefLibrary probes it again.
  return candidates[2];
}

std::wstring FindCefLibrary(const std::wstring& programFolder, wchar_t systemDrive,
                            const std::function<bool(const std::wstring&)>& exists) {
  // programFolder must end with a backslash because the names are joined straight onto it. Both
  // drive searches run while this array is built, before the program folder is probed.
  const std::wstring candidates[] = {
      programFolder + L"CefLib\\libcef.dll", programFolder + L"libcef.dll",
      FindCefLibOnDrive(systemDrive, exists), FindCefLibOnDrive(L'C', exists)};
  for (auto& c : candidates)
    if (exists(c)) return c;
  return L"";
}

std::vector<std::pair<std::wstring, std::wstring>> CefStartupSwitches(
    bool singleProcess, const std::optional<std::wstring>& disableGpuIni,
    const std::wstring& proxyServer) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  // Read as an integer with the default 1: a missing file or key, or a value that is not a
  // number, counts as 1.
  long disableGpu = disableGpuIni ? ToInt(*disableGpuIni).value_or(1) : 1;
  if (singleProcess || disableGpu == 0) out.emplace_back(L"disable-gpu", L"");
  out.emplace_back(L"disable-web-security", L"");
  if (!proxyServer.empty()) out.emplace_back(L"proxy-server", proxyServer);
  return out;
}

unsigned long IeEmulationValue(const std::wstring& versionText) {
  std::wstring v = Trim(versionText);
  // Only the part before the first dot counts: "9.11.9600" gives 9 and so 9000. Text without a dot
  // takes the 8000 fallback.
  size_t dot = v.find(L'.');
  if (dot == std::wstring::npos) return 8000;
  auto n = ToInt(v.substr(0, dot));
  if (!n) return 8000;
  if (*n == 8) return 8000;
  if (*n == 9) return 9000;
  if (*n == 10) return 10000;
  if (*n > 10) return 9000;
  return 8000;
}

}  // namespace rules
