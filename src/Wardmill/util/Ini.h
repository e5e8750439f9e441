#pragma once
// INI files through the system's private-profile routines (files in the ANSI code page).
#include <string>
#include <vector>

namespace wardmill {

struct IniValue {
  bool found = false;  // the file exists
  std::wstring value;  // the key's text, or the default
};

// When the file exists: the key's text or `fallback` (found = true); otherwise `fallback`.
IniValue IniRead(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& fallback);
// Writes the key, creating the file and the section when needed, and flushes the file.
bool IniWrite(const std::wstring& file, const std::wstring& section, const std::wstring& key,
              const std::wstring& value);
bool IniEraseSection(const std::wstring& file, const std::wstring& section);
// The keys of a section in file order.
std::vector<std::wstring> IniKeys(const std::wstring& file, const std::wstring& section);

}  // namespace wardmill
