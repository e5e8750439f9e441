/*
 * Maps file names to content types through a key that TypeOf builds with NormalizedExtension. Add
 * only lower-cases its extension, so callers must pass it already trimmed and with its dot for a
 * lookup to meet it.
 */
#include "MimeTable.h"

#include "Text/Utf.h"

namespace nimbrel::formdata {

namespace {

std::wstring Lower(std::wstring_view text) {
  std::wstring out(text);
  for (wchar_t& c : out) c = text::WideLower(c);
  return out;
}

std::wstring_view Trim(std::wstring_view text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring_view::npos) return {};
  const size_t last = text.find_last_not_of(L" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::wstring NormalizedExtension(std::wstring_view fileName) {
  const size_t dot = fileName.rfind(L'.');
  const size_t separator = fileName.find_last_of(L"\\/:");
  std::wstring_view extension;
  // A dot before the last separator belongs to a folder: in "C:\a.b\file" the dot is at 4 and the
  // separator at 6, so the extension stays empty and the result is ".".
  if (dot != std::wstring_view::npos && (separator == std::wstring_view::npos || dot > separator)) {
    extension = fileName.substr(dot);
  }
  std::wstring normal = Lower(Trim(extension));
  if (normal.empty() || normal.front() != L'.') normal.insert(normal.begin(), L'.');
  return normal;
}

void MimeTable::Add(std::wstring_view extension, std::wstring_view contentType) {
  if (contentType.find_first_of(L"\r\n") != std::wstring_view::npos) return;
  types_.emplace(Lower(extension), Lower(contentType));
}

std::wstring MimeTable::TypeOf(std::wstring_view fileName) const {
  const auto hit = types_.find(NormalizedExtension(fileName));
  return hit == types_.end() ? L"application/octet-stream" : hit->second;
}

}  // namespace nimbrel::formdata
