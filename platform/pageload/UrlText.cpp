/*
 * Splits, normalizes and resolves URLs as plain text, without a parsed URL type. SchemeLength is
 * the base of the rest: it returns the index of the scheme's colon, from which the other functions
 * find the authority and path, and zero sends them to their no-scheme case. CanonicalUrl and
 * ResolveUrl are independent, so a resolved reference is not canonical until it is passed on.
 * Nothing here keeps state or reports errors; text that doesn't fit a form is mostly returned
 * unchanged.
 */
#include "UrlText.h"

#include "Text/Utf.h"

namespace pageload {
namespace {

// Digits and punctuation are accepted only after the first character.
bool IsSchemeChar(wchar_t c, bool first) {
  if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) return true;
  return !first && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.');
}

// Length of "scheme:" without the colon, 0 when there is no scheme.
size_t SchemeLength(const std::wstring& url) {
  size_t i = 0;
  while (i < url.size() && IsSchemeChar(url[i], i == 0)) ++i;
  return (i > 1 && i < url.size() && url[i] == L':') ? i : 0;  // one letter is a drive
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = text::AsciiLower(c);
  return s;
}

}  // namespace

std::wstring UrlScheme(const std::wstring& url) { return Lower(url.substr(0, SchemeLength(url))); }

std::wstring UrlHost(const std::wstring& url) {
  size_t s = SchemeLength(url);
  if (!s || url.compare(s, 3, L"://") != 0) return L"";
  size_t start = s + 3;
  size_t end = url.find_first_of(L":/?#", start);
  return Lower(url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
}

std::wstring CanonicalUrl(const std::wstring& url) {
  size_t s = SchemeLength(url);
  // A local path ("C:\dir\page.html") is fixed up to a file URL, as the engine does.
  if (!s && url.size() > 2 && IsSchemeChar(url[0], true) && url[1] == L':' &&
      (url[2] == L'\\' || url[2] == L'/')) {
    std::wstring path = url;
    for (auto& c : path)
      if (c == L'\\') c = L'/';
    return L"file:///" + path;
  }
  if (!s) return url;
  std::wstring out = Lower(url.substr(0, s));
  // Without "//" there is no host to fold, so "About:Blank" becomes "about:Blank".
  if (url.compare(s, 3, L"://") != 0) return out + url.substr(s);
  // A scheme the engine does not know keeps its text as it was written (only the scheme's name
  // is folded); hosts are folded for the standard schemes and the registered `native`.
  static const wchar_t* const kHostSchemes[] = {L"http", L"https", L"ws",    L"wss",
                                                L"ftp",  L"file",  L"native"};
  bool knownHost = false;
  for (const wchar_t* k : kHostSchemes) knownHost = knownHost || out == k;
  if (!knownHost) return out + url.substr(s);
  size_t start = s + 3;
  size_t end = url.find_first_of(L"/?#", start);
  std::wstring authority =
      url.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
  std::wstring rest = end == std::wstring::npos ? L"" : url.substr(end);
  size_t at = authority.rfind(L'@');
  std::wstring user = at == std::wstring::npos ? L"" : authority.substr(0, at + 1);
  std::wstring hostPort = at == std::wstring::npos ? authority : authority.substr(at + 1);
  if (!hostPort.empty() && hostPort.back() == L':') hostPort.pop_back();  // empty port
  out += L"://" + user + Lower(hostPort);
  if (rest.empty() && (out.rfind(L"http", 0) == 0)) rest = L"/";
  return out + rest;
}

// The tests run from the most to the least complete reference, and the later ones rely on the
// earlier ones having returned. What reaches the merging step is a path relative to the base
// document's directory.
std::wstring ResolveUrl(const std::wstring& base, const std::wstring& ref) {
  if (ref.empty()) return base;
  if (SchemeLength(ref)) return ref;
  size_t s = SchemeLength(base);
  if (!s) return ref;
  std::wstring scheme = base.substr(0, s + 1);
  if (ref.rfind(L"//", 0) == 0) return scheme + ref;
  bool hierarchical = base.compare(s, 3, L"://") == 0;
  // In a hierarchical base the path starts at the first slash after the host; otherwise it starts
  // right after the colon.
  size_t pathStart = hierarchical ? base.find(L'/', s + 3) : s + 1;
  if (pathStart == std::wstring::npos) pathStart = base.size();
  std::wstring origin = base.substr(0, pathStart);
  std::wstring path = base.substr(pathStart);
  path = path.substr(0, path.find_first_of(L"?#"));
  // A fragment keeps the base's query, so it is joined to the base itself; the path above has
  // already lost its query.
  if (ref[0] == L'#') return base.substr(0, base.find(L'#')) + ref;
  if (ref[0] == L'?') return origin + path + ref;
  if (ref[0] == L'/') return origin + ref;
  std::wstring dir =
      path.substr(0, path.rfind(L'/') == std::wstring::npos ? 0 : path.rfind(L'/') + 1);
  if (dir.empty()) dir = L"/";
  // Merge and remove "." and ".." segments.
  std::wstring merged = dir + ref;
  // Query and fragment are set aside first, so dots and slashes inside them are not treated as
  // segments.
  size_t q = merged.find_first_of(L"?#");
  std::wstring tail = q == std::wstring::npos ? L"" : merged.substr(q);
  merged = merged.substr(0, q);
  std::wstring out;
  size_t i = 0;
  while (i < merged.size()) {
    // Each segment starts with its slash. "/a/b/c.html" with "../d.png" merges to "/a/b/../d.png":
    // the output grows to "/a/b", falls back to "/a" at "/..", and ends as "/a/d.png".
    size_t j = merged.find(L'/', i + 1);
    std::wstring seg = merged.substr(i, j == std::wstring::npos ? std::wstring::npos : j - i);
    if (seg == L"/..") {
      size_t k = out.rfind(L'/');
      // A ".." above the root leaves the output empty instead of failing.
      out = k == std::wstring::npos ? L"" : out.substr(0, k);
      // A reference that ends in ".." names a directory, so its slash is kept: "/a/b/.." gives
      // "/a/".
      if (j == std::wstring::npos) out += L"/";
    } else if (seg == L"/.") {
      if (j == std::wstring::npos) out += L"/";
    } else {
      out += seg;
    }
    if (j == std::wstring::npos) break;
    i = j;
  }
  return origin + out + tail;
}

std::wstring FileUrlToPath(const std::wstring& url) {
  // The URL must have a scheme; without one the first character would be dropped as if it were the
  // colon.
  std::wstring rest = url.substr(SchemeLength(url) + 1);
  if (rest.rfind(L"///", 0) == 0) {
    rest = rest.substr(3);
  } else if (rest.rfind(L"//", 0) == 0) {
    rest = rest.substr(2);
    if (rest.rfind(L"localhost/", 0) == 0) rest = rest.substr(10);
  }
  // Cut before decoding, so an escaped "%23" can still be part of a file name.
  rest = rest.substr(0, rest.find_first_of(L"?#"));
  std::string bytes;  // percent-escapes are UTF-8
  std::wstring out;
  // Converts a run of escaped bytes in one go, since one character may span several: "%C3%A9" has
  // to be decoded as a pair.
  auto flush = [&] {
    if (!bytes.empty()) out += text::Utf8ToWide(bytes);
    bytes.clear();
  };
  for (size_t i = 0; i < rest.size(); ++i) {
    // A percent sign without two hex digits after it is kept as an ordinary character.
    if (rest[i] == L'%' && i + 2 < rest.size() && text::HexDigitValue(rest[i + 1]) >= 0 &&
        text::HexDigitValue(rest[i + 2]) >= 0) {
      bytes += char(text::HexDigitValue(rest[i + 1]) * 16 + text::HexDigitValue(rest[i + 2]));
      i += 2;
      continue;
    }
    flush();
    out += rest[i] == L'/' ? L'\\' : rest[i];
  }
  flush();
  return out;
}

}  // namespace pageload
