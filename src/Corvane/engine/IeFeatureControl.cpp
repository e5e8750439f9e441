/*
 * Writes a program's browser emulation number and two on/off values into the registry under a
 * given root key. The installed version read from that root goes to rules::IeEmulationValue, and
 * the result is stored under the emulation keys; the other two values are set to 1 if absent. Each
 * write helper reports whether it wrote, and the combined answer decides on a single broadcast at
 * the end. A registry failure counts as no change, so later writes still run.
 */
#include "engine/IeFeatureControl.h"

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "rules/CefStartupText.h"
#include "rules/StartupParams.h"

namespace engine {

namespace {

// Ends in a backslash because feature names are appended directly; the Wow6432Node path has none,
// since it is also opened by itself.
constexpr wchar_t kFeatureControl[] =
    L"Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\";
constexpr wchar_t kWowFeatureControl[] =
    L"Software\\Wow6432Node\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl";

win::UniqueRegKey OpenOrCreate(HKEY root, const std::wstring& path) {
  win::UniqueRegKey key;
  if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                      nullptr) != ERROR_SUCCESS)
    key.reset();
  return key;
}

std::wstring InstalledVersion(HKEY root) {
  win::UniqueRegKey key;
  if (RegOpenKeyExW(root, L"Software\\Microsoft\\Internet Explorer", 0, KEY_ALL_ACCESS,
                    key.put()) != ERROR_SUCCESS)
    return L"";
  wchar_t buf[128] = {};
  // One wchar_t of the zeroed buffer is held back, so text stored without a terminator still ends;
  // longer data fails the query and gives an empty string.
  DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
  if (RegQueryValueExW(key.get(), L"Version", nullptr, &type, reinterpret_cast<BYTE*>(buf),
                       &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return L"";
  return buf;
}

// Sets the emulation DWORD when it differs; true when written.
bool SetEmulation(HKEY root, const std::wstring& path, const std::wstring& name, DWORD value) {
  auto key = OpenOrCreate(root, path);
  if (!key) return false;
  // A missing value, or one of another type, counts as 0: a wanted 5 is then written, a wanted 0
  // is not.
  DWORD current = 0, size = sizeof current, type = 0;
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&current),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    current = 0;
  if (current == value) return false;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD,
                        reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
}

// Writes 1 when the value does not exist; an existing value is never changed.
bool SetOnceToOne(HKEY root, const std::wstring& path, const std::wstring& name) {
  auto key = OpenOrCreate(root, path);
  if (!key) return false;
  // Null buffers ask just whether the value exists, so a stored 0 also stays.
  if (RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS)
    return false;
  DWORD one = 1;
  return RegSetValueExW(key.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                        sizeof one) == ERROR_SUCCESS;
}

}  // namespace

bool WriteIeFeatureValues(HKEY root, const std::wstring& valueName) {
  const DWORD emulation = rules::IeEmulationValue(InstalledVersion(root));
  bool changed = SetEmulation(root, std::wstring(kFeatureControl) + L"FEATURE_BROWSER_EMULATION",
                              valueName, emulation);
  if (OpenOrCreate(root, kWowFeatureControl)) {
    // The |= operator does not short-circuit, so this write runs even when changed is already
    // true.
    changed |= SetEmulation(root, std::wstring(kWowFeatureControl) + L"\\FEATURE_BROWSER_EMULATION",
                            valueName, emulation);
  }
  changed |=
      SetOnceToOne(root, std::wstring(kFeatureControl) + L"FEATURE_ZONE_ELEVATION", valueName);
  changed |= SetOnceToOne(
      root, std::wstring(kFeatureControl) + L"FEATURE_DISABLE_NAVIGATION_SOUNDS", valueName);
  if (changed) PostMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
  return changed;
}

void SetIEFeatureControl() {
  // A failed set-up is logged and otherwise ignored: pages then run in the control's default mode.
  win::GuardedVoid("SetIEFeatureControl", [] {
    auto args = rules::SplitCommandLine(GetCommandLineW());
    if (args.empty()) return;
    // "C:\App\Host.exe" has its last separator at index 6, so substr(7) leaves "Host.exe"; a path
    // without separators is kept whole.
    std::wstring program = args[0];
    program = program.substr(
        program.find_last_of(L"\\/") == std::wstring::npos ? 0 : program.find_last_of(L"\\/") + 1);
    WriteIeFeatureValues(HKEY_LOCAL_MACHINE, program);
  });
}

}  // namespace engine
