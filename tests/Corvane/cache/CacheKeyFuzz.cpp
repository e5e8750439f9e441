// Fuzz target of the offline cache's keys and of the listed-host match: a page URL (UTF-8, up to
// the first line break) and, after it, a "Catch-Key" header value. Beyond "does not crash", two
// properties: a URL is only given a listed host's folder when its real host (as a browser reads
// the URL) is that host, and a key made from a URL keeps no cache breaker ("&_").
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Text/Utf.h"
#include "Text/ValueText.h"
#include "cache/CacheText.h"
#include "rules/QuillonText.h"

namespace {

const rules::HostList& Hosts() {
  static const rules::HostList hosts = {{L"a", L"www.a.com"},
                                        {L"app", L"b.com/app"},
                                        {L"slash", L"c.com/s/"},
                                        {L"port", L"127.0.0.1:8080/site"},
                                        {L"d", L"D.com:81"}};
  return hosts;
}

struct HostPort {
  std::wstring host;
  std::wstring port;  // "" when none is written
};

std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  for (wchar_t& c : out) c = text::AsciiLower(c);
  return out;
}

// The host and port a browser connects to for an http or https URL, read independently of the
// code under test: tabs and line breaks are dropped, the authority ends at "/", "\", "?" or "#",
// user-info ends at its last "@", a port is what follows the last ":". nullopt for a URL without
// one of those schemes (the engine never hands such a URL to the routing).
std::optional<HostPort> RealHost(std::wstring_view url) {
  std::wstring s;
  for (wchar_t c : url)
    if (c != L'\t' && c != L'\n' && c != L'\r') s += c;
  const std::wstring lower = Lower(s);
  std::size_t at;
  if (lower.rfind(L"http://", 0) == 0) {
    at = 7;
  } else if (lower.rfind(L"https://", 0) == 0) {
    at = 8;
  } else {
    return std::nullopt;
  }
  while (at < s.size() && (s[at] == L'/' || s[at] == L'\\')) ++at;
  const std::size_t end = s.find_first_of(L"/\\?#", at);
  std::wstring authority = s.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
  if (const std::size_t user = authority.rfind(L'@'); user != std::wstring::npos)
    authority.erase(0, user + 1);
  HostPort r;
  const std::size_t colon = authority.rfind(L':');
  r.host = Lower(authority.substr(0, colon));
  if (colon != std::wstring::npos) r.port = authority.substr(colon + 1);
  return r;
}

// The listed prefix's own host and port (up to its first "/").
HostPort ListedHost(const std::wstring& prefix) {
  const std::wstring authority = prefix.substr(0, prefix.find(L'/'));
  HostPort r;
  const std::size_t colon = authority.find(L':');
  r.host = Lower(authority.substr(0, colon));
  if (colon != std::wstring::npos) r.port = authority.substr(colon + 1);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = input.find('\n');
  const std::wstring url = text::Utf8ToWide(input.substr(0, lineEnd));
  std::optional<std::wstring> catchKey;
  if (lineEnd != std::string_view::npos) catchKey = text::Utf8ToWide(input.substr(lineEnd + 1));

  std::wstring prefix;
  const std::wstring folder = rules::FindBufferDir(Hosts(), url, &prefix);
  if (!folder.empty()) {
    const HostPort listed = ListedHost(prefix);
    if (const std::optional<HostPort> real = RealHost(url)) {
      if (real->host != listed.host) std::abort();
      if (!listed.port.empty() && real->port != listed.port) std::abort();
    }
  }

  const std::wstring key = cache::MakeIndexKey(url, prefix);
  if (key.find(L"&_") != std::wstring::npos) std::abort();
  if (catchKey && cache::MakeIndexKey(url, prefix, catchKey) != text::LowerText(*catchKey))
    std::abort();
  cache::TrimProtocolStr(url);
  cache::UrlFileExt(url);
  cache::HasTimeQuery(url);
  cache::IsStoredFileName(std::wstring_view(url));
  return 0;
}
