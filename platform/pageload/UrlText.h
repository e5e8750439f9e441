#pragma once
// URL handling of the stand-in engine (pure): the canonical form the engine gives a URL,
// its parts, and relative-reference resolution.
#include <string>

namespace pageload {

// Lower-case scheme ("" when the text has none).
std::wstring UrlScheme(const std::wstring& url);
// Lower-case host of a "scheme://host..." URL ("" when there is none).
std::wstring UrlHost(const std::wstring& url);
// Lower-cases scheme and host of a hierarchical URL and drops an empty port
// ("https://native://public://X" becomes "https://native//public://X"); "about:" and others stay.
std::wstring CanonicalUrl(const std::wstring& url);
// Resolves `ref` against the document URL `base`.
std::wstring ResolveUrl(const std::wstring& base, const std::wstring& ref);
// The local path of a "file:" URL with percent-escapes decoded and "/" turned into "\".
std::wstring FileUrlToPath(const std::wstring& url);

}  // namespace pageload
