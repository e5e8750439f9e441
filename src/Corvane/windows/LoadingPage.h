#pragma once
// The class-room loading page: a local page that shows while the real page loads and then goes
// to it. The target URL is written into the page's markup and script, so it is escaped first.
// Pure code.
#include <string>
#include <string_view>

namespace windows {

// The URL with every byte that could end an attribute, a script string or a tag (quotes,
// angle brackets, backslash, back-quote, blanks and control bytes) written as %XX; a browser
// reads the escaped URL as the same address.
std::string EscapeUrlForPage(std::string_view ansiUrl);
// The page text with every "#targetURL#" replaced by the escaped URL.
std::string FillLoadingPage(std::string_view pageText, std::string_view ansiUrl);

}  // namespace windows
