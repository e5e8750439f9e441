/*
 * Folds a file path to one spelling, so that processes naming the file with different case or
 * slashes arrive at the same block name.
 */
#include "Text/BlockNames.h"

#include "Text/Utf.h"

namespace text {
namespace {

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& by) {
  for (size_t at = text.find(what); at != std::wstring::npos;
       at = text.find(what, at + by.size())) {
    text.replace(at, what.size(), by);
  }
}

}  // namespace

std::wstring SharedBlockName(const wchar_t* prefix, const std::wstring& file) {
  std::wstring key = file;
  for (wchar_t& c : key) {
    c = c == L'/' ? L'\\' : WideLower(c);
  }
  ReplaceAll(key, L"\\\\\\", L"\\");
  ReplaceAll(key, L"\\\\", L"\\");
  // Comes after the folding, which needs to see the backslashes still.
  for (wchar_t& c : key) {
    if (c == L'\\' || c == L':') c = L'_';
  }
  return prefix + key;
}

}  // namespace text
