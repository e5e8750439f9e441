#pragma once
// An ordered list of header lines "Name:Value" with case-insensitive names: the storage of
// the HTTP client's header lists.
#include <string>
#include <string_view>
#include <vector>

namespace http {

class HeaderLines {
 public:
  int Count() const { return int(lines_.size()); }
  // The part before the first ":" ("" for a line without one, such as a status line).
  std::wstring Name(int index) const;
  // Trimmed value of the first line with that name ("" when none).
  std::wstring Value(std::wstring_view name) const;
  std::wstring ValueAt(int index) const;
  // Replaces the value of the first line with that name or appends a line; an empty value
  // removes the line.
  void Set(std::wstring_view name, std::wstring_view value);
  void SetAt(int index, std::wstring_view value);
  int IndexOfName(std::wstring_view name) const;
  void Delete(int index);
  int Remove(std::wstring_view name);  // the index the line had, or -1
  void Clear() { lines_.clear(); }
  // Replaces every line. Delimiter 0 splits at line breaks (empty lines are dropped); any
  // other delimiter splits as delimited text: double quotes group, blanks also separate.
  void SetText(std::wstring_view text, wchar_t delimiter);
  std::wstring Text() const;  // lines joined by CR LF
  const std::vector<std::wstring>& Lines() const { return lines_; }

 private:
  std::vector<std::wstring> lines_;
};

// True when the bytes hold non-ASCII characters and are well-formed UTF-8 throughout.
bool IsNonAsciiUtf8(std::string_view bytes);

}  // namespace http
