/*
 * Classifies URLs and page sources by plain text search, without parsing either one. Most tests
 * lower-case their input first and then look for a fixed lower-case fragment anywhere in it, so a
 * fragment in a path or query counts as much as one in the host. The functions keep no state and
 * can be called in any order.
 */
#include "bridge/FrameText.h"

#include <cstdio>

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "native/ScriptText.h"

namespace bridge {
namespace {

// Configuration values of the outside services whose pages get special handling.
constexpr wchar_t kWebChatHost[] = L"chat.tamberk.net";
constexpr wchar_t kCloudDiskHost[] = L"pan.tamberk.net";
constexpr wchar_t kListedTypes[] = L".png.jpg.jpeg.bmp.doc.docx.xls.xlsx.txt.zip.rar.ini.";
constexpr wchar_t kOfflineMarker[] = L"#KQ_OffLinePage=";

using text::Trim;

std::wstring Lower(std::wstring_view s) { return text::LowerText(s); }

bool Contains(const std::wstring& s, const std::wstring& what) {
  return s.find(what) != std::wstring::npos;
}

}  // namespace

FrameUrl SplitOfflineMarker(const std::wstring& text) {
  const size_t at = text.find(kOfflineMarker);
  if (at == std::wstring::npos) return {text, {}};
  return {text.substr(0, at), text.substr(at + std::wstring_view(kOfflineMarker).size())};
}

bool OpensInInternetExplorer(const std::wstring& url) {
  const std::wstring lower = Lower(url);
  return Contains(lower, kWebChatHost) || Contains(lower, L"tencent://");
}

bool IsListedFileUrl(const std::wstring& url, std::wstring* ext) {
  const std::wstring t = Trim(url);
  if (t.size() < 5) return false;
  const size_t dot = t.rfind(L'.');
  if (dot == std::wstring::npos) return false;
  const std::wstring e = Lower(t.substr(dot + 1));
  // The dots on both sides force a match of the whole extension: "doc" is found as ".doc.", while
  // "pn" or "png?x=1" is not found. `ext` is left untouched when the answer is false.
  if (e.empty() || !Contains(kListedTypes, L"." + e + L".")) return false;
  if (ext) *ext = e;
  return true;
}

bool IsLocalPath(const std::wstring& url) { return url.size() >= 2 && url[1] == L':'; }

std::wstring JsStringLiteral(const std::wstring& text) {
  return L"\"" + native::JsEscape(text) + L"\"";
}

bool IsIeErrorPage(const std::wstring& url) {
  const std::wstring lower = Lower(url);
  if (!Contains(lower, L"res://ieframe.dll")) return false;
  // Both fragments must be present for an offline page to be exempt; either one alone still counts
  // as an error page.
  return !(Contains(lower, L"offline.html") && Contains(lower, L"ceflib"));
}

// Long and short sources are judged by different rules. Above 50 characters, the host must appear
// in the first 500 and the error class anywhere. A shorter source fails only for an exact,
// case-sensitive empty body: "<html><head></head><body></body></html>" has 39 characters and gives
// LoadFailed.
SourceVerdict CheckPageSource(const std::wstring& source) {
  if (source.size() > 50) {
    if (Contains(Lower(source.substr(0, 500)), kCloudDiskHost) &&
        Contains(Lower(source), L"class=\"error-404\">"))
      return SourceVerdict::Retry;
    return SourceVerdict::None;
  }
  return Contains(source, L"<body></body>") ? SourceVerdict::LoadFailed : SourceVerdict::None;
}

std::wstring LowerCase(std::wstring text) { return text::LowerText(text); }

bool IsMainScriptUrl(const std::wstring& url) { return Contains(Lower(url), L"mainscript.pas"); }

// A URL that ends in "/" gives an empty name, and a query stays part of the name.
std::wstring LastUrlSegment(const std::wstring& url) {
  const size_t slash = url.rfind(L'/');
  return slash == std::wstring::npos ? url : url.substr(slash + 1);
}

}  // namespace bridge
