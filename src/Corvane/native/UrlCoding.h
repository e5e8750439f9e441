#pragma once
// The URL encoding and decoding that the plug-in context offers (pure).
#include <string>
#include <string_view>

namespace native {

// Characters up to U+0080 are copied unchanged (blanks, "&", "=", "%", "?" and "#" included);
// each run of characters above U+0080 becomes its UTF-8 bytes, each as "%" and two upper-case
// hexadecimal digits: "a b中" -> "a b%E4%B8%AD".
std::wstring URLEncode(std::wstring_view text);

// "%" and two hexadecimal digits is one byte (a "%" with two other characters adds nothing and
// skips them; a "%" with fewer than two characters left ends the text); "%u" or "%U" and four
// hexadecimal digits is one UTF-16 code unit; "+" stays "+". The bytes are read as UTF-8.
// Characters >= U+0080 outside escapes are kept as they are.
std::wstring URLDecode(std::wstring_view text);

}  // namespace native
