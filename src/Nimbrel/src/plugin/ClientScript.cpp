/*
 * Fills the module address into the client script by scanning for the first placeholder and
 * joining the text around it.
 */
#include "ClientScript.h"

#include <string_view>

#include "Text/Utf.h"

namespace nimbrel::plugin {

std::wstring WithModuleUrl(const std::wstring& script, const std::wstring& url) {
  constexpr std::wstring_view kPlaceholder = L"%url%";
  // Adding on the left avoids an unsigned wrap-around when the script is shorter than the
  // placeholder.
  for (size_t i = 0; i + kPlaceholder.size() <= script.size(); ++i) {
    if (text::WideEqualsNoCase(std::wstring_view(script).substr(i, kPlaceholder.size()),
                               kPlaceholder)) {
      return script.substr(0, i) + url + script.substr(i + kPlaceholder.size());
    }
  }
  return script;
}

}  // namespace nimbrel::plugin
