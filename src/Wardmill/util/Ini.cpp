/*
 * Reads and writes INI files by way of the system's profile calls. Both reading functions check
 * that the file exists and then share ReadProfile, which enlarges its buffer until the text fits.
 * Both changing functions flush after the write and report the result of the write, not of the
 * flush.
 */
#include "util/Ini.h"

#include <windows.h>

#include "Win/FileSystem.h"

namespace wardmill {
namespace {

// Profile texts are read into a buffer that grows while the system fills it to the brim.
std::wstring ReadProfile(const wchar_t* section, const wchar_t* key, const wchar_t* fallback,
                         const std::wstring& file, bool list) {
  std::wstring buffer(1024, L'\0');
  for (;;) {
    const DWORD n = ::GetPrivateProfileStringW(section, key, fallback, buffer.data(),
                                               DWORD(buffer.size()), file.c_str());
    // A cut text is reported as size - 1 characters for one value and size - 2 for a list, which
    // ends in two nulls.
    const DWORD full = DWORD(buffer.size()) - (list ? 2 : 1);
    // The buffer grows from 1024 by fours up to 1048576 characters; at that size the text is
    // returned even if it was cut.
    if (n < full || buffer.size() >= (1u << 20)) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(buffer.size() * 4);
  }
}

// With all three names null the system writes out its cached copy of the file.
void Flush(const std::wstring& file) {
  ::WritePrivateProfileStringW(nullptr, nullptr, nullptr, file.c_str());
}

}  // namespace

IniValue IniRead(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                 const std::wstring& fallback) {
  if (!win::FileExists(file)) return {false, fallback};
  return {true, ReadProfile(section.c_str(), key.c_str(), fallback.c_str(), file, false)};
}

bool IniWrite(const std::wstring& file, const std::wstring& section, const std::wstring& key,
              const std::wstring& value) {
  const bool ok = ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(),
                                               file.c_str()) != FALSE;
  Flush(file);
  return ok;
}

bool IniEraseSection(const std::wstring& file, const std::wstring& section) {
  // A null key removes the whole section with its keys.
  const bool ok =
      ::WritePrivateProfileStringW(section.c_str(), nullptr, nullptr, file.c_str()) != FALSE;
  Flush(file);
  return ok;
}

std::vector<std::wstring> IniKeys(const std::wstring& file, const std::wstring& section) {
  std::vector<std::wstring> keys;
  if (!win::FileExists(file)) return keys;
  // A null key asks for the section's key names, separated by null characters.
  const std::wstring all = ReadProfile(section.c_str(), nullptr, L"", file, true);
  size_t start = 0;
  while (start < all.size()) {
    const size_t end = all.find(L'\0', start);
    const size_t stop = end == std::wstring::npos ? all.size() : end;
    if (stop > start) keys.push_back(all.substr(start, stop - start));
    start = stop + 1;
  }
  return keys;
}

}  // namespace wardmill
