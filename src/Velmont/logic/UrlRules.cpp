/*
 * Makes request texts: percent-escaped parameters and a JSON object of mostly fixed members.
 */
#include "logic/UrlRules.h"

#include <cstdio>

#include "Text/JsonMembers.h"
#include "Text/Utf.h"

namespace velmont::logic {

std::string UrlEscape(std::wstring_view text, bool spaceAsPlus) {
  std::string out;
  for (const wchar_t c : text) {
    if (c == L' ') {
      out += spaceAsPlus ? "+" : "%20";
    } else if (c == L'-' || c == L'.' || c == L'_' || (c >= L'0' && c <= L'9') ||
               (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) {
      // Only ASCII characters get here, so narrowing loses nothing.
      out += char(c);
    } else {
      char hex[16];
      // Two digits are a minimum: a line feed gives "%0A", while a larger code gets as many digits
      // as it needs, which the buffer has room for.
      std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c));
      out += hex;
    }
  }
  return out;
}

std::wstring BuildTaxCalendarJson(std::wstring_view businessType, std::wstring_view areaCode) {
  text::ojson o;
  for (const char* empty : {"nsrsbh", "name", "position", "phone", "email", "yhtz", "business"}) {
    o[empty] = "";
  }
  // substr shortens the count at the end of the text, so a code of fewer than four characters is
  // taken whole.
  o["areaCode"] = text::WideToUtf8(areaCode.substr(0, 4));
  o["yhlx"] = "0";
  o["taxType"] = "001";
  o["ywlx"] = text::WideToUtf8(businessType);
  return text::Utf8ToWide(o.dump());
}

}  // namespace velmont::logic
