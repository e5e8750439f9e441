/*
 * Cuts path texts at their last delimiter, without looking at the disk. The extension functions
 * also search for the dot, and whichever character comes last decides. The results are new
 * strings, and a path without a delimiter is an ordinary case.
 */
#include "PathTexts.h"

namespace nimbrel::machine {
namespace {

constexpr wchar_t kDelimiters[] = L"\\:";
constexpr wchar_t kExtDelimiters[] = L".\\:";

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L':'; }

}  // namespace

std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
  const size_t at = path.find_last_of(kExtDelimiters);
  // A dot counts only after the last delimiter: "C:\a.b\c" ends its search at the backslash, so
  // ".log" is appended to give "C:\a.b\c.log".
  if (at == std::wstring::npos || path[at] != L'.') return path + ext;
  return path.substr(0, at) + ext;
}

std::wstring ExtractFilePath(const std::wstring& path) {
  const size_t at = path.find_last_of(kDelimiters);
  return at == std::wstring::npos ? std::wstring() : path.substr(0, at + 1);
}

std::wstring ExtractFileDir(const std::wstring& path) {
  size_t at = path.find_last_of(kDelimiters);
  if (at == std::wstring::npos) return {};
  // A backslash that ends a root ("C:\", "\") stays.
  if (at > 0 && path[at] == L'\\' && !IsDelimiter(path[at - 1])) return path.substr(0, at);
  return path.substr(0, at + 1);
}

std::wstring ExtractFileDrive(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
    // "\\server\share": up to the backslash after the share name.
    const size_t server = path.find(L'\\', 2);
    // With "\\server" alone the whole text is returned. In "\\server\share\x" the backslashes
    // found are at 8 and 14, so the first 14 characters remain.
    if (server == std::wstring::npos) return path;
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path : path.substr(0, share);
  }
  return {};
}

std::wstring ExtractFileName(const std::wstring& path) {
  const size_t at = path.find_last_of(kDelimiters);
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

std::wstring ExtractFileExt(const std::wstring& path) {
  const size_t at = path.find_last_of(kExtDelimiters);
  if (at == std::wstring::npos || path[at] != L'.') return {};
  return path.substr(at);
}

}  // namespace nimbrel::machine
