#pragma once
// The signed app key that pages send to the maker's services: SHA-1 of application ID,
// product key and time stamp. Pure code.
#include <string>
#include <string_view>

namespace velmont::logic {

// SHA-1 of a + b + c (as bytes), 40 upper-case hexadecimal characters.
std::string Sha1HexOfThree(std::string_view a, std::string_view b, std::string_view c);

// {"timeStamp": "T", "appKey":"K", "ProductCode":"C"}: exactly this spacing, one blank after
// the first colon and after each comma. The values are JSON-escaped.
std::string AppKeyJson(std::string_view timeStamp, std::string_view appKey,
                       std::string_view productCode);

}  // namespace velmont::logic
