#pragma once
// Text rules of the browser frame: the URL it is given, URLs that open elsewhere, file types
// that pop-ups download, script string literals, IE error pages and the page-source check.
// Pure code: builds natively too.
#include <string>

namespace bridge {

// "url#KQ_OffLinePage=path": the URL alone and the offline page it names.
struct FrameUrl {
  std::wstring url;
  std::wstring offlinePage;  // empty when the URL names none
};
FrameUrl SplitOfflineMarker(const std::wstring& text);

// A URL that must open in Internet Explorer: the host of the outside web-chat service or the
// "tencent://" scheme (any case).
bool OpensInInternetExplorer(const std::wstring& url);

// A pop-up URL that names a file by its extension (".png.jpg.jpeg.bmp.doc.docx.xls.xlsx.txt.zip
// .rar.ini."); `ext` gets the extension (lower case, without the dot).
bool IsListedFileUrl(const std::wstring& url, std::wstring* ext);

// A path with a drive letter ("C:...").
bool IsLocalPath(const std::wstring& url);

// A script string literal in double quotation marks: backslash, both quotation marks, CR, LF,
// tab, U+2028, U+2029 and the other control characters escaped, so no text can end the literal
// (the escaping of the native scheme's page calls).
std::wstring JsStringLiteral(const std::wstring& text);

// The error page the IE control shows for a failed navigation (not one of the offline pages).
bool IsIeErrorPage(const std::wstring& url);

// What the source of a page under examination asks for.
enum class SourceVerdict { None, Retry, LoadFailed };
SourceVerdict CheckPageSource(const std::wstring& source);

// A page script that runs only when the frame runs its main script ("mainscript.pas", any case).
bool IsMainScriptUrl(const std::wstring& url);

// Lower case (Latin, Greek and Cyrillic letters).
std::wstring LowerCase(std::wstring text);

// The part after the last "/" (the name a saved file is proposed under).
std::wstring LastUrlSegment(const std::wstring& url);

}  // namespace bridge
