/*
 * Breaks a URL into its parts through WinINet and moves those parts into and out of a record of
 * BSTR fields. CrackUrl has the system call fill local buffers, then divides the combined query
 * and fragment text itself. StoreURLParts and PartsOf are the two directions of the record
 * conversion, with the record owning its strings and UrlParts holding its own.
 */
#include "native/CrackUrl.h"

#include <wininet.h>

#include <vector>

namespace native {

bool CrackUrl(const std::wstring& url, UrlParts& parts) {
  parts = UrlParts{};
  // Buffer sizes of the cracker's fields (characters).
  std::vector<wchar_t> scheme(32), host(256), user(128), password(128), path(2084), extra(2048);
  URL_COMPONENTSW c{};
  c.dwStructSize = sizeof c;
  // Each length goes in as the buffer's capacity and comes back as the component's length, which
  // is why the parts are assigned by length below.
  c.lpszScheme = scheme.data();
  c.dwSchemeLength = DWORD(scheme.size());
  c.lpszHostName = host.data();
  c.dwHostNameLength = DWORD(host.size());
  c.lpszUserName = user.data();
  c.dwUserNameLength = DWORD(user.size());
  c.lpszPassword = password.data();
  c.dwPasswordLength = DWORD(password.size());
  c.lpszUrlPath = path.data();
  c.dwUrlPathLength = DWORD(path.size());
  c.lpszExtraInfo = extra.data();
  c.dwExtraInfoLength = DWORD(extra.size());
  // No flags are passed, so escapes such as "%20" stay encoded. A component too long for its
  // buffer fails the whole call, leaving `parts` cleared.
  if (!InternetCrackUrlW(url.c_str(), DWORD(url.size()), 0, &c)) return false;
  parts.scheme.assign(c.lpszScheme, c.dwSchemeLength);
  parts.host.assign(c.lpszHostName, c.dwHostNameLength);
  parts.userName.assign(c.lpszUserName, c.dwUserNameLength);
  parts.password.assign(c.lpszPassword, c.dwPasswordLength);
  parts.path.assign(c.lpszUrlPath, c.dwUrlPathLength);
  parts.port = std::uint16_t(c.nPort);
  const std::wstring extraInfo(c.lpszExtraInfo, c.dwExtraInfoLength);
  if (!extraInfo.empty() && extraInfo[0] == L'#') {
    const std::size_t q = extraInfo.find(L'?');
    if (q != std::wstring::npos) {
      // For "#ab?x=1" `q` is 3, so two characters from index 1 give "ab" and the query is "x=1".
      parts.fragment = extraInfo.substr(1, q - 1);
      parts.query = extraInfo.substr(q + 1);
    } else {
      parts.fragment = extraInfo;
    }
  } else if (!extraInfo.empty() && extraInfo[0] == L'?') {
    // A later "#" is not split off: "?a=1#top" gives the query "a=1#top".
    parts.query = extraInfo.substr(1);
  } else {
    parts.query = extraInfo;
  }
  return true;
}

void StoreURLParts(const UrlParts& parts, TURLParts* record) {
  // The fields must already be null or hold valid strings, because they are freed before being
  // overwritten.
  web::FreeURLParts(record);
  auto put = [](BSTR& field, const std::wstring& text) {
    // A null BSTR stands for empty text by COM convention, so nothing is allocated for it.
    field = text.empty() ? nullptr : SysAllocStringLen(text.data(), UINT(text.size()));
  };
  put(record->Scheme, parts.scheme);
  put(record->Host, parts.host);
  record->Port = parts.port;
  put(record->UserName, parts.userName);
  put(record->Password, parts.password);
  put(record->Path, parts.path);
  put(record->Fragment, parts.fragment);
  put(record->Query, parts.query);
}

UrlParts PartsOf(const TURLParts& r) {
  UrlParts p;
  p.scheme = web::TextOf(r.Scheme);
  p.host = web::TextOf(r.Host);
  p.port = r.Port;
  p.userName = web::TextOf(r.UserName);
  p.password = web::TextOf(r.Password);
  p.path = web::TextOf(r.Path);
  p.fragment = web::TextOf(r.Fragment);
  p.query = web::TextOf(r.Query);
  return p;
}

}  // namespace native
