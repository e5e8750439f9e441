#pragma once
// URL texts of the main context: escaping of parameters and the tax-calendar request.
// Pure code.
#include <string>
#include <string_view>

namespace velmont::logic {

// A blank becomes "+" (spaceAsPlus) or "%20"; "-", ".", "0"-"9", "A"-"Z", "_", "a"-"z" stay;
// every other character becomes "%" and its character code in upper-case hexadecimal with at
// least two digits ("中" -> "%4E2D").
std::string UrlEscape(std::wstring_view text, bool spaceAsPlus);

// {"nsrsbh":"","name":"","position":"","phone":"","email":"","yhtz":"","business":"",
//  "areaCode":<first four characters of areaCode>,"yhlx":"0","taxType":"001","ywlx":<type>}
// as compact JSON (wide text).
std::wstring BuildTaxCalendarJson(std::wstring_view businessType, std::wstring_view areaCode);

}  // namespace velmont::logic
