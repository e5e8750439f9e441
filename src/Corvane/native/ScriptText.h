#pragma once
// Texts of the script that the plug-in context runs in a page (pure).
#include <cstdint>
#include <string>
#include <string_view>

namespace native {

// The text as the content of a JavaScript string literal: backslash, both quotes, CR, LF, tab,
// U+2028, U+2029 and every other control character are escaped, so the text arrives in the
// page unchanged (a Windows path keeps its backslashes) and cannot end the literal.
std::wstring JsEscape(std::wstring_view text);
// The same between single quotes.
std::wstring JsQuote(std::wstring_view text);

// The shortest decimal text that reads back as the same double ("." as decimal point).
std::wstring ShortestNumberText(double value);
// A currency amount (value x 10,000) as decimal text: 12345 -> "1.2345", 20000 -> "2".
std::wstring CurrencyText(std::int64_t scaled);

// The guarded call of a page function: `if (window["f"]) f(args);`.
std::wstring PageCallText(std::wstring_view method, std::wstring_view arguments);

}  // namespace native
