/*
 * Reads and writes INI values and text files, and joins them to the process's one configuration
 * store. SystemConfigFiles passes the store's requests on to the functions here and to the Windows
 * profile calls.
 */
#include "shell/ConfigFiles.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/Handle.h"
#include "shell/QuillonMacros.h"

namespace shell {

namespace {

std::wstring DecodeText(const std::string& bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    // An odd last byte is dropped: a 7-byte file gives (7 - 2) / 2 = 2 characters.
    std::wstring w((bytes.size() - 2) / 2, L'\0');
    std::memcpy(w.data(), bytes.data() + 2, w.size() * 2);
    return w;
  }
  std::string_view body(bytes);
  if (body.size() >= 3 && body.substr(0, 3) == "\xEF\xBB\xBF")
    return win::Utf8ToWide(body.substr(3));
  if (body.empty()) return {};
  // Only a test: the flag makes the call answer 0 on the first malformed sequence, which selects
  // the system code page below.
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, body.data(), int(body.size()),
                                      nullptr, 0);
  return n > 0 ? win::Utf8ToWide(body) : win::AnsiToWide(body);
}

}  // namespace

std::wstring ReadIniString(const std::wstring& file, const std::wstring& section,
                           const std::wstring& key, const std::wstring& def) {
  // Grows the buffer until the value fits (the profile call cuts it off silently).
  for (DWORD size = 4096;; size *= 4) {
    std::vector<wchar_t> buf(size);
    const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), def.c_str(),
                                               buf.data(), size, file.c_str());
    // A cut value answers size - 1: with 4096 that is 4095, so the next try uses 16384. At 4194304
    // characters the loop ends with what it has.
    if (n + 1 < size || size >= 4 * 1024 * 1024) return std::wstring(buf.data(), n);
  }
}

bool ReadTextFile(const std::wstring& path, std::wstring& text) {
  std::string bytes;
  if (!win::ReadFileBytes(path, bytes)) return false;
  text = DecodeText(bytes);
  return true;
}

bool SystemConfigFiles::FileExists(const std::wstring& path) { return win::FileExists(path); }

bool SystemConfigFiles::ReadText(const std::wstring& path, std::wstring& text) {
  return ReadTextFile(path, text);
}

std::wstring SystemConfigFiles::IniRead(const std::wstring& file, const std::wstring& section,
                                        const std::wstring& key, const std::wstring& def) {
  return ReadIniString(file, section, key, def);
}

bool SystemConfigFiles::IniWrite(const std::wstring& file, const std::wstring& section,
                                 const std::wstring& key, const std::wstring& value) {
  // The value pointer is never null, so an empty value is written as empty and does not delete the
  // key.
  return ::WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()) !=
         FALSE;
}

rules::TConfigsManage& GetConfigsManage() {
  // Declared before the store built on it, so it is also destroyed after it.
  static SystemConfigFiles files(&ExpandQuillonMacros);
  static rules::TConfigsManage store(files);
  return store;
}

}  // namespace shell
