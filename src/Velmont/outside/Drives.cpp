/*
 * Lists the drives of one type whose volume can be read, and reads the short version string from a
 * module's version resource. The two functions share no state, and both answer a failure with an
 * empty result, the same as when nothing was found.
 */
#include "outside/Drives.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

namespace velmont::outside {

std::vector<std::wstring> ReadyDrives(UINT driveType) {
  std::vector<std::wstring> out;
  wchar_t list[512] = {};
  const DWORD n = ::GetLogicalDriveStringsW(511, list);
  // A result above 511 is the size the call needs; the buffer is then not filled, so there is no
  // list to walk.
  if (n == 0 || n > 511) return out;
  // Roots lie end to end, each with its own terminator; an empty one ends the list.
  for (const wchar_t* root = list; *root; root += wcslen(root) + 1) {
    const wchar_t letter = wchar_t(towupper(root[0]));
    if (letter == L'A' || letter == L'B') continue;
    if (::GetDriveTypeW(root) != driveType) continue;
    const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL ready =
        ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    ::SetErrorMode(old);
    if (ready) out.emplace_back(root);
  }
  return out;
}

std::wstring ModuleFileVersion(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<unsigned char> data(size);
  if (!::GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  struct Translation {
    WORD language, codePage;
  };
  Translation* translations = nullptr;
  UINT bytes = 0;
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &bytes) ||
      bytes < sizeof(Translation)) {
    return {};
  }
  wchar_t key[64];
  // Language 0x0804 with code page 1200 gives "\StringFileInfo\080404b0\FileVersion".
  swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileVersion", translations[0].language,
           translations[0].codePage);
  wchar_t* value = nullptr;
  UINT chars = 0;
  if (!::VerQueryValueW(data.data(), key, reinterpret_cast<void**>(&value), &chars) || !value) {
    return {};
  }
  std::wstring version(value);
  std::size_t dots = 0;
  for (std::size_t i = 0; i < version.size(); ++i) {
    if (version[i] == L'.' && ++dots == 3) return version.substr(0, i);
  }
  return version;
}

}  // namespace velmont::outside
