#pragma once
// Text rules of the offline cache: the protocol trimming, the cache key of a resource, the parts
// of a request URL the cache records, and the form of a stored file's name. Pure code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cache {

// Lower-cased; a "://" right after a four- or five-letter scheme ("http", "https") is cut with
// the scheme before it.
std::wstring TrimProtocolStr(std::wstring_view url);

// The key a resource is stored under: the response's "Catch-Key" value when the server gave
// one; otherwise the URL without its protocol and without the `bufferHost` prefix, with every
// query parameter after "&" whose name begins with "_" (a cache breaker) cut. Lower-cased.
std::wstring MakeIndexKey(std::wstring_view url, std::wstring_view bufferHost,
                          const std::optional<std::wstring>& catchKey = std::nullopt);

// The URL without its query and fragment.
std::wstring_view UrlPath(std::wstring_view url);
// The last part of the URL's path ("a.js" of "http://h/x/a.js?v=1").
std::wstring UrlFileName(std::wstring_view url);
// The extension of that last part with its dot (".js"), "" when it has none.
std::wstring UrlFileExt(std::wstring_view url);
// The URL's query (after "?"), lower-cased, contains "time=": a fresh answer each time, never
// stored.
bool HasTimeQuery(std::wstring_view url);

// A stored content's file name: a GUID in braces as the system writes it,
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits. Index entries naming
// anything else are not joined to a folder path.
bool IsStoredFileName(std::string_view name);
bool IsStoredFileName(std::wstring_view name);

// The tries of the version check: an https version URL is tried over http first with the
// configured time-out (a site served both ways answers faster without the handshake), then as
// given with a time-out of its own; any other URL once.
struct VersionTry {
  std::wstring url;
  std::uint32_t timeoutMs = 0;
};
inline constexpr std::uint32_t kSecondVersionTryMs = 5000;
std::vector<VersionTry> VersionTries(std::wstring_view url, std::uint32_t timeoutMs);
// The version file's answer counts when it names itself.
bool IsVersionAnswer(std::wstring_view answer);

}  // namespace cache
