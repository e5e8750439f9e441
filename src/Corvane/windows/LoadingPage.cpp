/*
 * Fills a page template with a URL: the URL is escaped once, then the template is copied piece by
 * piece with the escaped text in place of each marker.
 */
#include "windows/LoadingPage.h"

namespace windows {

std::string EscapeUrlForPage(std::string_view ansiUrl) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(ansiUrl.size());
  for (const char ch : ansiUrl) {
    // Where char is signed, bytes above 0x7F would be negative and count as control bytes.
    const auto c = static_cast<unsigned char>(ch);
    const bool unsafe = c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '<' || c == '>' ||
                        c == '\\' || c == '`';
    if (unsafe) {
      out += '%';
      // A blank, 0x20, becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

std::string FillLoadingPage(std::string_view pageText, std::string_view ansiUrl) {
  static constexpr std::string_view kMarker = "#targetURL#";
  const std::string url = EscapeUrlForPage(ansiUrl);
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = pageText.find(kMarker, pos);
    out.append(pageText.substr(pos, hit == std::string_view::npos ? hit : hit - pos));
    if (hit == std::string_view::npos) break;
    out += url;
    // The search goes on behind the marker in the template, so inserted text is not searched.
    pos = hit + kMarker.size();
  }
  return out;
}

}  // namespace windows
