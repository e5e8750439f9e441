/*
 * Lists ready drives and reads file versions and INI values through the Win32 API. DriveHolding
 * walks what ReadyDrives returns and stops at the first hit, so the system's drive order decides
 * between several matches. Failures come back as empty results, and IniValue also drops the error
 * text of ReadIniValue. Nothing is kept between calls, so a drive that comes up later is seen by
 * the next call.
 */
#include "Binders/KwbFiles.h"

#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "Win/FileSystem.h"

namespace binders {
namespace {

// INI values of the product's files are short texts.
constexpr DWORD kIniValueChars = 4096;

}  // namespace

std::vector<std::wstring> ReadyDrives(UINT driveType) {
  std::vector<std::wstring> out;
  wchar_t list[512] = {};
  const DWORD n = ::GetLogicalDriveStringsW(511, list);
  // 0 means the call failed; a count above 511 is the size it would have needed, with no usable
  // list in the buffer.
  if (n == 0 || n > 511) return out;
  // The roots lie one after another, each with its own zero, and an empty string ends the list.
  for (const wchar_t* root = list; *root; root += wcslen(root) + 1) {
    const wchar_t letter = wchar_t(towupper(root[0]));
    if (letter == L'A' || letter == L'B') continue;
    if (::GetDriveTypeW(root) != driveType) continue;
    // The error mode belongs to the whole process, so the old one is put back right after the
    // query.
    const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL ready =
        ::GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    ::SetErrorMode(old);
    if (ready) out.emplace_back(root);
  }
  return out;
}

std::wstring DriveHolding(UINT driveType, const std::wstring& relative) {
  for (const std::wstring& root : ReadyDrives(driveType)) {
    const std::wstring path = root + relative;
    // The emptiness test guards back(), which must not be called on an empty string.
    const bool found = !relative.empty() && relative.back() == L'\\' ? win::FolderExists(path)
                                                                     : win::FileExists(path);
    if (found) return root;
  }
  return {};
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
  // VerQueryValueW hands out pointers into `data`, so they are not freed and end with the vector.
  Translation* translations = nullptr;
  UINT bytes = 0;
  if (!::VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translations), &bytes) ||
      bytes < sizeof(Translation)) {
    return {};
  }
  wchar_t key[64];
  // Language 0x0804 with code page 0x04b0 gives "\StringFileInfo\080404b0\FileVersion".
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

bool ReadIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  std::wstring& value, std::wstring& error) {
  value.clear();
  if (!win::FileExists(file)) {
    error = L"ini文件[" + file + L"]不存在，无法进行相关节点值的读取。";
    return false;
  }
  std::vector<wchar_t> buffer(kIniValueChars);
  // A missing key yields the empty default and still counts as success, so true only tells that
  // the file was there. Values are cut to 4095 characters.
  const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), L"", buffer.data(),
                                             DWORD(buffer.size()), file.c_str());
  value.assign(buffer.data(), n);
  return true;
}

std::wstring IniValue(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  std::wstring value, error;
  ReadIniValue(file, section, key, value, error);
  return value;
}

}  // namespace binders
