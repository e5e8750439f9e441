/*
 * Splits and rebuilds path texts by searching for the last delimiter, without touching the disk,
 * and derives shared block names from file paths. The extension functions search for a dot
 * together with the folder delimiters, so one search tells whether the last dot belongs to the
 * file name.
 */
#include "PathTexts.h"

#include "Text/Utf.h"

namespace nimbrel::ops {
namespace {

constexpr wchar_t kDelimiters[] = L"\\:";
constexpr wchar_t kExtDelimiters[] = L".\\:";

bool IsDelimiter(wchar_t c) { return c == L'\\' || c == L':'; }

// The search resumes behind the inserted text, so replacements are not scanned again and one pass
// may leave new matches. `what` must not be empty.
void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& by) {
  for (size_t at = text.find(what); at != std::wstring::npos;
       at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
}

}  // namespace

std::wstring ChangeFileExt(const std::wstring& path, const std::wstring& ext) {
  const size_t at = path.find_last_of(kExtDelimiters);
  // In "C:\a.b\c" the last hit is a backslash, so the dot belongs to a folder and the extension is
  // appended.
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

std::wstring SharedBlockName(const wchar_t* prefix, const std::wstring& file) {
  std::wstring key = file;
  for (wchar_t& c : key) {
    // Spellings that differ only in case or slash direction must give the same name, or two
    // processes would not meet in one block.
    c = c == L'/' ? L'\\' : text::WideLower(c);
  }
  // Triples go before pairs: pairs alone would turn three backslashes into two. Four become two
  // here and one in the next step.
  ReplaceAll(key, L"\\\\\\", L"\\");
  ReplaceAll(key, L"\\\\", L"\\");
  for (wchar_t& c : key) {
    if (c == L'\\' || c == L':') c = L'_';
  }
  return prefix + key;
}

}  // namespace nimbrel::ops
