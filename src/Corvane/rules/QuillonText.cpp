#include "rules/QuillonText.h"

#include <algorithm>

#include "Text/ValueText.h"

namespace rules {

bool IsHttpsProtocol(std::wstring_view url) { return text::StartsWithNoCase(url, L"https"); }

std::wstring HttpsToHttp(std::wstring_view url) {
  if (!IsHttpsProtocol(url)) return std::wstring(url);
  return L"http" + std::wstring(url.substr(5));
}

std::wstring StripHttpProtocol(std::wstring_view url) {
  for (std::wstring_view p : {std::wstring_view(L"http://"), std::wstring_view(L"https://")}) {
    if (text::StartsWithNoCase(url, p)) return std::wstring(url.substr(p.size()));
  }
  return std::wstring(url);
}

bool HostPrefixMatches(std::wstring_view bare, std::wstring_view prefix) {
  if (!text::StartsWithNoCase(bare, prefix)) return false;
  // The URL's authority runs up to its path, query or fragment. One with user-info
  // ("www.a.com:x@evil.net") names its real host after the "@": a listed host written in front
  // of it would hand another server's answers (and, through "Catch-Key", any key) to the listed
  // host's folder, so it matches no listed host.
  constexpr std::wstring_view kAuthorityEnd = L"/?#";
  if (bare.substr(0, bare.find_first_of(kAuthorityEnd)).find(L'@') != std::wstring_view::npos)
    return false;
  // "www.a.com" must not take "www.a.com.evil.net/...": the prefix ends where the URL does or
  // where a path, query, fragment or port begins (a prefix that ends with "/" already does).
  if (bare.size() == prefix.size() || (!prefix.empty() && prefix.back() == L'/')) return true;
  const wchar_t next = bare[prefix.size()];
  if (kAuthorityEnd.find(next) != std::wstring_view::npos) return true;
  // A ":" begins a port only right after the host (within a path it is text, after a listed port
  // it makes no host at all) and only when digits follow, up to the path, query, fragment or the
  // end.
  if (next != L':' || prefix.find_first_of(L"/:") != std::wstring_view::npos) return false;
  const std::wstring_view rest = bare.substr(prefix.size() + 1);
  const std::wstring_view port = rest.substr(0, rest.find_first_of(kAuthorityEnd));
  return !port.empty() &&
         std::all_of(port.begin(), port.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

std::wstring FindBufferDir(const HostList& hosts, std::wstring_view url, std::wstring* host) {
  const std::wstring bare = StripHttpProtocol(url);
  for (const auto& [folder, prefix] : hosts) {
    if (HostPrefixMatches(bare, prefix)) {
      if (host) *host = prefix;
      return folder;
    }
  }
  if (host) host->clear();
  return {};
}

std::vector<std::wstring> SplitReference(std::wstring_view s, wchar_t delimiter) {
  std::vector<std::wstring> pieces;
  size_t i = 0;
  auto isBlank = [](wchar_t c) { return c <= L' '; };
  while (i < s.size()) {
    std::wstring piece;
    if (s[i] == L'"') {
      ++i;
      while (i < s.size()) {
        if (s[i] == L'"') {
          if (i + 1 < s.size() && s[i + 1] == L'"') {
            piece += L'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        piece += s[i++];
      }
    } else {
      while (i < s.size() && s[i] != delimiter && !isBlank(s[i])) piece += s[i++];
    }
    // Trim and keep non-empty pieces.
    size_t b = 0, e = piece.size();
    while (b < e && isBlank(piece[b])) ++b;
    while (e > b && isBlank(piece[e - 1])) --e;
    if (e > b) pieces.push_back(piece.substr(b, e - b));
    // Skip to after the next separator.
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i < s.size() && s[i] == delimiter) ++i;
  }
  return pieces;
}

std::wstring FrameCodeForFileName(std::wstring_view frameCode) {
  std::wstring out;
  for (wchar_t c : frameCode) {
    if (c < L' ' || std::wstring_view(L"\\/:*?\"<>|").find(c) != std::wstring_view::npos) {
      continue;
    }
    out += c;
  }
  return out;
}

std::wstring RunningInstanceFileName(std::wstring_view frameCode) {
  return L"ZQBrowser_" + FrameCodeForFileName(frameCode) + L".cfg";
}

std::wstring ClassRoomMutexName(std::wstring_view programPath, std::wstring_view mutexPart,
                                std::wstring_view frameCode) {
  std::wstring name =
      std::wstring(programPath) + L"_" + std::wstring(mutexPart) + std::wstring(frameCode);
  for (size_t pos = name.find(L'\\'); pos != std::wstring::npos; pos = name.find(L'\\', pos + 2)) {
    name.replace(pos, 1, L"//");
  }
  return name;
}

}  // namespace rules
