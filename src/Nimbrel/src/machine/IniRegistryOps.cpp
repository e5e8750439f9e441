/*
 * Reads and writes INI files and registry values for page code. Lists of INI sections and keys
 * come from one growing-buffer reader and are returned as JSON arrays, while single values travel
 * as plain text. On the registry side a root number selects the hive, and one path text names both
 * key and value, split at its last backslash. Writes report success as a bool, and nothing is
 * cached between calls here.
 */
#include "IniRegistryOps.h"

#include <windows.h>

#include <vector>

#include "CommandTexts.h"
#include "Json/JsonIntf.h"
#include "OsTools/FileFacts.h"
#include "OsTools/RegistryRead.h"
#include "Win/Ansi.h"
#include "Win/Handle.h"

namespace nimbrel::machine {
namespace {

// The first buffer for lists of names; a list that fills it is read again with a larger one.
constexpr DWORD kNameListChars = 133120;
// Lists beyond this are not read further (a hostile file cannot make the buffer grow forever).
constexpr DWORD kMaxNameListChars = 64u << 20;

// The zero-separated names that GetPrivateProfileString gives for a null section or key.
std::vector<std::wstring> ReadNameList(const std::wstring& file, const wchar_t* section) {
  std::vector<wchar_t> buffer;
  DWORD n = 0;
  for (DWORD size = kNameListChars;; size *= 4) {
    buffer.assign(size, L'\0');
    n = section
            ? ::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), size, file.c_str())
            : ::GetPrivateProfileSectionNamesW(buffer.data(), size, file.c_str());
    // Both calls return size - 2 when the list was cut short, so n + 2 equal to size means trying
    // again with four times the room: 133120 characters, then 532480, and so on. The cap is tested
    // after the read, so the first size at or above it is still used once.
    if (n + 2 < size || size >= kMaxNameListChars) break;
  }
  std::vector<std::wstring> names;
  // The names "a" and "bc" lie in the buffer as a 0 b c 0 0: the position goes 0, 2, 5 and stops
  // there. Stepping by the length plus one skips the zero after a name.
  for (DWORD at = 0; at < n && buffer[at] != 0;) {
    const std::wstring name(&buffer[at]);
    at += DWORD(name.size()) + 1;
    names.push_back(name);
  }
  return names;
}

HKEY RootKey(std::uint32_t root) {
  // Small numbers are offsets from the first predefined root: 1 gives 0x80000001
  // (HKEY_CURRENT_USER) and 2 gives 0x80000002 (HKEY_LOCAL_MACHINE). Larger numbers are used as
  // the root handle itself.
  if (root <= 9) return reinterpret_cast<HKEY>(ULONG_PTR(0x80000000u + root));
  return reinterpret_cast<HKEY>(ULONG_PTR(root));
}

struct RegPath {
  std::wstring key;
  std::wstring value;
};

// "Software\App\Size" splits into key "Software\App" and value "Size". A trailing backslash leaves
// the value empty, and a path without a backslash is a value directly under the root.
RegPath SplitRegPath(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  if (slash == std::wstring::npos) return {std::wstring(), path};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// The registry addresses a key's default value by an empty name. The returned pointer may point
// into the argument, which therefore has to outlive its use.
const wchar_t* ValueName(const std::wstring& name) {
  return name == L"(default)" ? L"" : name.c_str();
}

}  // namespace

std::wstring GetIniSections(const std::wstring& file) {
  json::IJsonArrayPtr sections = json::NewJsonArray();
  for (const std::wstring& name : ReadNameList(ostools::HostRelativePath(file), nullptr)) {
    sections->AddString(name);
  }
  return sections->ToString();
}

// Collects the key names first and then looks up each value separately, so a change to the file in
// between can leave a listed key with an empty value.
std::wstring GetIniSectionValues(const std::wstring& file, const std::wstring& section) {
  const std::wstring path = ostools::HostRelativePath(file);
  json::IJsonArrayPtr pairs = json::NewJsonArray();
  for (const std::wstring& key : ReadNameList(path, section.c_str())) {
    json::IJsonObjectPtr pair = json::NewJsonObject();
    pair->AddString(L"key", key);
    pair->AddString(L"value", ostools::ReadIniValue(path, section, key, L""));
    pairs->AddObject(pair);
  }
  return pairs->ToString();
}

std::wstring GetIniValue(const std::wstring& file, const std::wstring& section,
                         const std::wstring& key, const std::wstring& defaultValue) {
  return ostools::ReadIniValue(file, section, key, defaultValue);
}

bool SetIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value) {
  // An empty value is still written as an empty text; a null pointer in its place would delete the
  // key, as DeleteIniKey does.
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                      ostools::HostRelativePath(file).c_str()) != FALSE;
}

bool DeleteIniSection(const std::wstring& file, const std::wstring& section) {
  // A null key name removes the whole section along with its keys.
  return ::WritePrivateProfileStringW(section.c_str(), nullptr, nullptr,
                                      ostools::HostRelativePath(file).c_str()) != FALSE;
}

bool DeleteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr,
                                      ostools::HostRelativePath(file).c_str()) != FALSE;
}

bool RegKeyExists(const std::wstring& path) {
  return ostools::RegPathExists(win::WideToAnsi(path));
}

std::wstring GetRegKeyValue(std::uint32_t root, const std::wstring& path) {
  return win::AnsiToWide(ostools::ReadRegPathValue(RootKey(root), win::WideToAnsi(path)));
}

bool SetRegKeyValue(std::uint32_t root, const std::wstring& path, const std::wstring& value) {
  const RegPath parts = SplitRegPath(path);
  win::UniqueRegKey key;
  // Creates the missing keys along the path, or opens the existing one.
  if (::RegCreateKeyExW(RootKey(root), parts.key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The text decides the type: what RegDwordFromText accepts is stored as a 4-byte REG_DWORD, and
  // the rest as REG_SZ. An existing value takes on the new type.
  if (const auto dword = RegDwordFromText(value)) {
    const DWORD data = *dword;
    return ::RegSetValueExW(key.get(), ValueName(parts.value), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  }
  // With its terminating zero: readers that trust a REG_SZ to end with one read no further.
  const DWORD bytes = DWORD((value.size() + 1) * sizeof(wchar_t));
  // The size is in bytes: "ab" needs (2 + 1) * 2 = 6.
  return ::RegSetValueExW(key.get(), ValueName(parts.value), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()), bytes) == ERROR_SUCCESS;
}

bool DeleteRegKey(std::uint32_t root, const std::wstring& path) {
  const RegPath parts = SplitRegPath(path);
  // A path ending in a backslash means the key itself: "Software\App\" deletes the key App,
  // "Software\App\Size" just the value Size. The default value must therefore be named
  // "(default)". An empty key part is refused, so the call is not made on the root itself.
  // RegDeleteKeyW fails for a key that still has sub-keys.
  if (parts.value.empty()) {
    return !parts.key.empty() && ::RegDeleteKeyW(RootKey(root), parts.key.c_str()) == ERROR_SUCCESS;
  }
  win::UniqueRegKey key;
  // Opens without creating, so deleting a value under a missing key gives false and leaves no new
  // key behind.
  if (::RegOpenKeyExW(RootKey(root), parts.key.c_str(), 0, KEY_READ | KEY_WRITE, key.put()) !=
      ERROR_SUCCESS) {
    return false;
  }
  return ::RegDeleteValueW(key.get(), ValueName(parts.value)) == ERROR_SUCCESS;
}

}  // namespace nimbrel::machine
