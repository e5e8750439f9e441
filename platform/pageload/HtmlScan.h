#pragma once
// A tag scanner for the stand-in's documents (pure): the title, scripts (inline or external)
// and sub-resources in document order. No DOM is built.
#include <string>
#include <vector>

namespace pageload {

struct HtmlItem {
  enum Kind { Script, Stylesheet, Image, Frame } kind;
  std::wstring url;   // src/href; empty for an inline script
  std::wstring text;  // inline script text
  std::wstring name;  // frame name
};

struct HtmlScan {
  bool hasTitle = false;
  std::wstring title;
  std::vector<HtmlItem> items;
};

HtmlScan ScanHtml(const std::wstring& html);

}  // namespace pageload
