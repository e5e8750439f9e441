/*
 * Walks a page's text once from left to right and records its title, scripts and sub-resources,
 * building no tree. ScanHtml finds the next "<", lets ParseTag split that tag into a lower-case
 * name and its attributes, and moves its index past whatever was consumed. Script and title bodies
 * are skipped as raw text, so markup inside them yields no items. Entities are decoded in
 * attribute values and the title but not in script text.
 */
#include "HtmlScan.h"

#include <map>

#include "Text/Utf.h"

namespace pageload {
namespace {

bool IsSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f';
}

// Case-insensitive search of an ASCII needle from `from`.
size_t FindNoCase(const std::wstring& s, const std::wstring& needle, size_t from) {
  // The sum on the left keeps a needle longer than the text from wrapping the unsigned size. Only
  // the text is folded, so the needle must already be lower case.
  for (size_t i = from; i + needle.size() <= s.size(); ++i) {
    size_t k = 0;
    while (k < needle.size() && text::AsciiLower(s[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::wstring::npos;
}

// Decodes in one pass and never rereads its output: "&amp;lt;" becomes "&lt;", not "<". Anything
// it can't decode is copied as written.
std::wstring DecodeEntities(const std::wstring& s) {
  static const std::map<std::wstring, wchar_t> kNamed = {{L"amp", L'&'},   {L"lt", L'<'},
                                                         {L"gt", L'>'},    {L"quot", L'"'},
                                                         {L"apos", L'\''}, {L"nbsp", 0xA0}};
  std::wstring out;
  for (size_t i = 0; i < s.size(); ++i) {
    size_t semi = s[i] == L'&' ? s.find(L';', i) : std::wstring::npos;
    // The semicolon must be close, which leaves at most nine characters between it and the
    // ampersand; a stray "&" in prose is then not paired with a distant one.
    if (semi != std::wstring::npos && semi - i <= 10) {
      std::wstring name = s.substr(i + 1, semi - i - 1);
      if (!name.empty() && name[0] == L'#') {
        unsigned long v = name.size() > 1 && (name[1] == L'x' || name[1] == L'X')
                              ? std::wcstoul(name.c_str() + 2, nullptr, 16)
                              : std::wcstoul(name.c_str() + 1, nullptr, 10);
        // The result must fit one wchar_t, so "&#x1F600;" stays as text. Zero is also what wcstoul
        // gives when there are no digits, as in "&#;".
        if (v > 0 && v < 0x10000) {
          out += wchar_t(v);
          // Stops on the semicolon because the loop's own increment steps over it.
          i = semi;
          continue;
        }
      } else if (auto it = kNamed.find(name); it != kNamed.end()) {
        out += it->second;
        i = semi;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

// Parses the tag starting at `lt` ("<name attrs>"); returns the position after '>'.
size_t ParseTag(const std::wstring& s, size_t lt, std::wstring& name,
                std::map<std::wstring, std::wstring>& attrs) {
  size_t i = lt + 1;
  // A closing tag such as "</p>" stops here at once with an empty name, so it matches none of the
  // caller's cases.
  while (i < s.size() && !IsSpace(s[i]) && s[i] != L'>' && s[i] != L'/')
    name += text::AsciiLower(s[i++]);
  while (i < s.size() && s[i] != L'>') {
    while (i < s.size() && (IsSpace(s[i]) || s[i] == L'/')) ++i;
    std::wstring key;
    while (i < s.size() && !IsSpace(s[i]) && s[i] != L'=' && s[i] != L'>')
      key += text::AsciiLower(s[i++]);
    while (i < s.size() && IsSpace(s[i])) ++i;
    std::wstring value;
    if (i < s.size() && s[i] == L'=') {
      ++i;
      while (i < s.size() && IsSpace(s[i])) ++i;
      if (i < s.size() && (s[i] == L'"' || s[i] == L'\'')) {
        wchar_t q = s[i++];
        size_t e = s.find(q, i);
        // An unclosed quote takes the rest of the text as the value. The index then ends one past
        // the size, which the bounds tests and the final return allow for.
        if (e == std::wstring::npos) e = s.size();
        value = s.substr(i, e - i);
        i = e + 1;
      } else {
        while (i < s.size() && !IsSpace(s[i]) && s[i] != L'>') value += s[i++];
      }
    }
    // emplace keeps the first of two attributes with the same name. A stray "=" gives an empty key
    // and is dropped.
    if (!key.empty()) attrs.emplace(key, DecodeEntities(value));
  }
  return i < s.size() ? i + 1 : s.size();
}

}  // namespace

HtmlScan ScanHtml(const std::wstring& html) {
  HtmlScan out;
  size_t i = 0;
  while ((i = html.find(L'<', i)) != std::wstring::npos) {
    if (html.compare(i, 4, L"<!--") == 0) {
      size_t e = html.find(L"-->", i + 4);
      // An unterminated comment swallows the rest of the page.
      i = e == std::wstring::npos ? html.size() : e + 3;
      continue;
    }
    std::wstring name;
    std::map<std::wstring, std::wstring> attrs;
    size_t after = ParseTag(html, i, name, attrs);
    auto attr = [&](const wchar_t* k) {
      auto it = attrs.find(k);
      return it == attrs.end() ? std::wstring() : it->second;
    };
    if (name == L"script" || name == L"title") {
      // ParseTag has lowered the name, as FindNoCase requires of its needle. Without a closing tag
      // the body runs to the end of the page.
      size_t close = FindNoCase(html, L"</" + name, after);
      std::wstring body =
          html.substr(after, close == std::wstring::npos ? std::wstring::npos : close - after);
      size_t end = close == std::wstring::npos ? html.size() : html.find(L'>', close);
      i = end == std::wstring::npos ? html.size() : end + 1;
      if (name == L"title") {
        // The first title wins, even when it is empty; hasTitle tells an empty title from none.
        if (!out.hasTitle) {
          out.hasTitle = true;
          out.title = DecodeEntities(body);
        }
      } else if (attrs.count(L"src")) {
        // The presence of src decides, not its value: the body between the tags is then ignored.
        out.items.push_back({HtmlItem::Script, attr(L"src"), L"", L""});
      } else {
        out.items.push_back({HtmlItem::Script, L"", body, L""});
      }
      continue;
    }
    if (name == L"link" && text::WideEqualsNoCase(attr(L"rel"), L"stylesheet") &&
        !attr(L"href").empty()) {
      out.items.push_back({HtmlItem::Stylesheet, attr(L"href"), L"", L""});
    } else if (name == L"img" && !attr(L"src").empty()) {
      out.items.push_back({HtmlItem::Image, attr(L"src"), L"", L""});
    } else if (name == L"iframe" || name == L"frame") {
      // Unlike images and stylesheets, a frame is recorded even without a src, so its name and
      // place in the order are kept.
      out.items.push_back({HtmlItem::Frame, attr(L"src"), L"", attr(L"name")});
    }
    i = after;
  }
  return out;
}

}  // namespace pageload
