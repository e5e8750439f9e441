// Fuzzes the stand-in engine's tag scanner on any document. What it finds, written back as a
// plain document (attribute values quoted, "&", "<" and quotes as entities, script text as it
// was), scans to the same title and items: entities, attribute quoting and the ends of scripts
// and titles are read the same way wherever they stand.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Text/Utf.h"
#include "pageload/HtmlScan.h"

using pageload::HtmlItem;

namespace {

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'"': out += L"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::wstring Attribute(const wchar_t* name, const std::wstring& value) {
  return std::wstring(L" ") + name + L"=\"" + Escaped(value) + L"\"";
}

std::wstring Written(const pageload::HtmlScan& scan) {
  std::wstring html;
  if (scan.hasTitle) html += L"<title>" + Escaped(scan.title) + L"</title>";
  for (const HtmlItem& item : scan.items) {
    switch (item.kind) {
      case HtmlItem::Script:
        // An external script has no text; an inline one has no address.
        html += item.url.empty() ? L"<script>" + item.text + L"</script>"
                                 : L"<script" + Attribute(L"src", item.url) + L"></script>";
        break;
      case HtmlItem::Stylesheet:
        html += L"<link rel=stylesheet" + Attribute(L"href", item.url) + L">";
        break;
      case HtmlItem::Image: html += L"<img" + Attribute(L"src", item.url) + L">"; break;
      case HtmlItem::Frame:
        html += L"<iframe" + Attribute(L"src", item.url) + Attribute(L"name", item.name) + L">";
        break;
    }
  }
  return html;
}

bool Same(const pageload::HtmlScan& a, const pageload::HtmlScan& b) {
  if (a.hasTitle != b.hasTitle || a.title != b.title || a.items.size() != b.items.size())
    return false;
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const HtmlItem &x = a.items[i], &y = b.items[i];
    if (x.kind != y.kind || x.url != y.url || x.text != y.text || x.name != y.name) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring html =
      text::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
  const pageload::HtmlScan scan = pageload::ScanHtml(html);
  for (const HtmlItem& item : scan.items)
    if (item.kind == HtmlItem::Script && item.url.empty() &&
        html.find(item.text) == std::wstring::npos)
      __builtin_trap();  // inline script text is the document's own
  if (!Same(pageload::ScanHtml(Written(scan)), scan)) __builtin_trap();
  return 0;
}
