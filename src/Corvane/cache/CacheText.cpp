/*
 * Derives cache keys, file names and version requests from URLs by text work alone, with no state
 * and no access to files or the network. MakeIndexKey builds on TrimProtocolStr, so keys made from
 * a URL are lower case and the same for http and https. The file name helpers build on each other:
 * UrlFileExt uses UrlFileName, which uses UrlPath to drop the query first.
 */
#include "cache/CacheText.h"

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "rules/QuillonText.h"

namespace cache {
namespace {

constexpr std::wstring_view kSchemeEnd = L"://";
// The cache-breaker parameters cut from keys: "&_" up to the next "&".
constexpr std::wstring_view kBreaker = L"&_";

template <typename Char>
bool IsGuidText(std::basic_string_view<Char> s) {
  constexpr std::size_t kLength = 38;  // "{" 8-4-4-4-12 "}"
  if (s.size() != kLength || s.front() != Char('{') || s.back() != Char('}')) return false;
  for (std::size_t i = 1; i + 1 < kLength; ++i) {
    // Index 0 is the brace, so the dashes follow 8, 4, 4 and 4 digits at 9, 14, 19 and 24; the
    // last 12 digits end at 36.
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash) {
      if (s[i] != Char('-')) return false;
    } else if (text::HexDigitValue(s[i]) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::wstring TrimProtocolStr(std::wstring_view url) {
  std::wstring lower = text::LowerText(url);
  const std::size_t at = lower.find(kSchemeEnd);
  if (at == 4 || at == 5) lower.erase(0, at + kSchemeEnd.size());
  return lower;
}

std::wstring MakeIndexKey(std::wstring_view url, std::wstring_view bufferHost,
                          const std::optional<std::wstring>& catchKey) {
  // A given key is used even when empty, and nothing is cut from it.
  if (catchKey) return text::LowerText(*catchKey);
  std::wstring key = TrimProtocolStr(url);
  // Only the length of bufferHost counts; it is not compared with the URL. It must therefore be
  // given without a protocol, as that is already gone here.
  key.erase(0, std::min(bufferHost.size(), key.size()));
  for (std::size_t at = key.find(kBreaker); at != std::wstring::npos; at = key.find(kBreaker, at)) {
    const std::size_t next = key.find(L'&', at + 1);
    key.erase(at, next == std::wstring::npos ? std::wstring::npos : next - at);
  }
  return key;
}

std::wstring_view UrlPath(std::wstring_view url) { return url.substr(0, url.find_first_of(L"?#")); }

std::wstring UrlFileName(std::wstring_view url) {
  const std::wstring_view path = UrlPath(url);
  const std::size_t slash = path.rfind(L'/');
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring UrlFileExt(std::wstring_view url) {
  const std::wstring name = UrlFileName(url);
  const std::size_t dot = name.rfind(L'.');
  // The dot is kept and the last one counts: "a.tar.gz" gives ".gz".
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

bool HasTimeQuery(std::wstring_view url) {
  const std::size_t q = url.find(L'?');
  return q != std::wstring_view::npos &&
         text::LowerText(url.substr(q + 1)).find(L"time=") != std::wstring::npos;
}

std::vector<VersionTry> VersionTries(std::wstring_view url, std::uint32_t timeoutMs) {
  if (!rules::IsHttpsProtocol(url)) return {{std::wstring(url), timeoutMs}};
  // The order matters: plain http goes first with the caller's timeout, then the https original
  // with its own fixed limit.
  return {{rules::HttpsToHttp(url), timeoutMs}, {std::wstring(url), kSecondVersionTryMs}};
}

bool IsVersionAnswer(std::wstring_view answer) {
  // The search is case-sensitive: an answer with just "Version" does not count.
  return answer.find(L"version") != std::wstring_view::npos;
}

bool IsStoredFileName(std::string_view name) { return IsGuidText(name); }
bool IsStoredFileName(std::wstring_view name) { return IsGuidText(name); }

}  // namespace cache
