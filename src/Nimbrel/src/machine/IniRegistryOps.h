#pragma once
// INI files and the registry for the page methods. INI file names are host-relative. Registry
// roots are small integers: 0 to 9 stand for HKEY_CLASSES_ROOT + n (0 HKEY_CLASSES_ROOT,
// 1 HKEY_CURRENT_USER, 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, ...), larger values are key handles.
// Registry paths are a key path and a value name joined by "\" ("(default)" names the key's
// unnamed value); a path ending in "\" names a key. Main thread (the page handlers).
#include <cstdint>
#include <string>

namespace nimbrel::machine {

// A JSON array of the section names, in file order.
std::wstring GetIniSections(const std::wstring& file);
// A JSON array of {"key","value"} of the section, in file order.
std::wstring GetIniSectionValues(const std::wstring& file, const std::wstring& section);
std::wstring GetIniValue(const std::wstring& file, const std::wstring& section,
                         const std::wstring& key, const std::wstring& defaultValue);
bool SetIniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& value);
bool DeleteIniSection(const std::wstring& file, const std::wstring& section);
bool DeleteIniKey(const std::wstring& file, const std::wstring& section, const std::wstring& key);

// Whether the key (and the value, when the path names one) exists under HKEY_CURRENT_USER or
// HKEY_LOCAL_MACHINE in any registry view.
bool RegKeyExists(const std::wstring& path);
std::wstring GetRegKeyValue(std::uint32_t root, const std::wstring& path);
// Creates the key when missing; "0x<hex>" is written as a DWORD, any other text as REG_SZ with
// its terminating zero.
bool SetRegKeyValue(std::uint32_t root, const std::wstring& path, const std::wstring& value);
// A path ending in "\" deletes that key (which must have no sub-keys); otherwise the value.
bool DeleteRegKey(std::uint32_t root, const std::wstring& path);

}  // namespace nimbrel::machine
