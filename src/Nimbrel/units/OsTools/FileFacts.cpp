/*
 * Reads settings and version texts from files, and empties folders. INI names are first resolved
 * against the program's folder, while version lookups use the name as given. The narrow
 * GetFileVersionText converts to wide text and back around the wide one.
 */
#include "FileFacts.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileText.h"
#include "Win/ModulePath.h"

namespace nimbrel::ostools {

std::wstring HostRelativePath(const std::wstring& fileName) {
  if (fileName.find(L':') != std::wstring::npos) return fileName;
  std::wstring relative = fileName;
  // Leading separators are dropped so that "\conf\a.ini" and "conf\a.ini" name the same file below
  // the program's folder.
  while (!relative.empty() && (relative.front() == L'\\' || relative.front() == L'/')) {
    relative.erase(0, 1);
  }
  return text::FolderOf(win::ModulePath(nullptr)) + relative;
}

std::wstring ReadIniValue(const std::wstring& fileName, const std::wstring& section,
                          const std::wstring& key, const std::wstring& defaultValue) {
  // A full path matters here, because the system looks for a bare INI name in the Windows folder.
  const std::wstring path = HostRelativePath(fileName);
  // A value that fills the buffer may have been cut: read it again with a larger one.
  for (DWORD size = 1024;; size *= 4) {
    std::vector<wchar_t> buffer(size);
    const DWORD n = ::GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(),
                                               buffer.data(), size, path.c_str());
    // A cut value reports size - 1 characters, so 1023 in a buffer of 1024 leads to a second read
    // with 4096. At 16777216 characters the text is accepted even if cut, which ends the loop.
    if (n + 1 < size || size >= (1u << 24)) return std::wstring(buffer.data(), n);
  }
}

std::string GetFileVersionText(const std::string& fileName) {
  return win::WideToAnsi(GetFileVersionText(win::AnsiToWide(fileName)));
}

std::wstring GetFileVersionText(const std::wstring& fileName) {
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(fileName.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!::GetFileVersionInfoW(fileName.c_str(), 0, size, block.data())) return {};
  WORD* translation = nullptr;
  UINT length = 0;
  // The table lists pairs of language and code page; the check makes sure that the first pair is
  // there before it is read. The pointers received here and below lead into `block`, which must
  // outlive them.
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD)) {
    return {};
  }
  wchar_t subBlock[64];
  // The pair forms the name of the string table in hexadecimal: 0x0409 and 0x04B0 give "040904B0".
  std::swprintf(subBlock, 64, L"\\StringFileInfo\\%04X%04X\\FileVersion", translation[0],
                translation[1]);
  wchar_t* text = nullptr;
  if (!::VerQueryValueW(block.data(), subBlock, reinterpret_cast<void**>(&text), &length) ||
      length == 0) {
    return {};
  }
  // The length (in characters) counts the terminator when there is one; never read past it.
  std::wstring version(text, length);
  const size_t zero = version.find(L'\0');
  if (zero != std::wstring::npos) version.resize(zero);
  return version;
}

void EmptyDirectory(const std::string& folder, bool recursive) {
  win::DeleteFolderContents(win::AnsiToWide(folder), recursive);
}

}  // namespace nimbrel::ostools
