/*
 * Fills a fixed list of script line templates with one extension's values and joins the lines into
 * a single text. The finished script defines a getter that fetches and evaluates the loader with a
 * blocking request before it asks for the module, and a setter that overwrites the same cached
 * global.
 */
#include "bridge/ExtensionCode.h"

#include <array>

namespace bridge {
namespace {

// "%0:s" stands for the extension's name, "%s" for the module URL and "%p" for the script
// path (with "/" for "\"); the fixed names and URLs hold none of these markers.
constexpr std::array<const wchar_t*, 19> kLines = {
    L"__defineGetter__('%0:s', function(){ ",
    L"  if(window['$%0:s']) return window['$%0:s']; ",
    L"  if(!window['Ajax']) {",
    L"    var xhr = new XMLHttpRequest();",
    L"    xhr.onreadystatechange = function () {",
    L"      if (xhr.readyState == 4) {",
    L"        if (xhr.status >= 200 && xhr.status < 300)",
    L"          eval(xhr.responseText);",
    L"      }",
    L"    }",
    L"    xhr.open(\"GET\", \"https://native://%p\", false);",
    L"    xhr.send(null);",
    L"  }",
    L"  window['$%0:s'] = nrequire('%s');",
    L"  return window['$%0:s'];",
    L"});",
    L"__defineSetter__('%0:s', function(v){ ",
    L" window['$%0:s'] = v; ",
    L"});",
};

// The search resumes after the inserted text, so a replacement that itself holds the marker is not
// expanded again and the loop ends. `from` must not be empty, since an empty search text would
// match at every position.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::wstring::npos; pos += to.size())
    text.replace(pos, from.size(), to);
}

}  // namespace

std::wstring ExtensionCode(const ExtensionSpec& extension) {
  std::wstring path = extension.scriptPath;
  for (auto& c : path)
    if (c == L'\\') c = L'/';
  std::wstring code;
  for (size_t i = 0; i < kLines.size(); ++i) {
    std::wstring line = kLines[i];
    ReplaceAll(line, L"%p", path);
    // The ten characters of "nrequire('" are skipped and the two of "%s" replaced, so the URL
    // lands between the quotation marks.
    if (const size_t pos = line.find(L"nrequire('%s')"); pos != std::wstring::npos)
      line.replace(pos + 10, 2, extension.moduleUrl);
    ReplaceAll(line, L"%0:s", extension.name);
    code += line;
    // Lines are separated by CR LF, with none after the last.
    if (i + 1 < kLines.size()) code += L"\r\n";
  }
  return code;
}

}  // namespace bridge
