#pragma once
// Content types by file-name extension (".png" -> "image/png"), both kept in lower case.
// Pure code; filled once and then only read, so any thread may look up.
#include <map>
#include <string>
#include <string_view>

namespace nimbrel::formdata {

class MimeTable {
 public:
  // The first entry of an extension wins; types holding line breaks are refused.
  void Add(std::wstring_view extension, std::wstring_view contentType);
  // The type for the file name's extension; "application/octet-stream" when unknown.
  std::wstring TypeOf(std::wstring_view fileName) const;
  size_t Size() const { return types_.size(); }

 private:
  std::map<std::wstring, std::wstring> types_;
};

// The extension of a file name, trimmed, lower case and beginning with "." ("." when none).
std::wstring NormalizedExtension(std::wstring_view fileName);

}  // namespace nimbrel::formdata
