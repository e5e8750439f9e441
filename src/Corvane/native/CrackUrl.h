#pragma once
// Splitting a URL with the system URL cracker (WinINet), as the plug-in context offers it.
#include <cstdint>
#include <string>

#include "Web/WebNativeCall.h"

namespace native {

struct UrlParts {
  std::wstring scheme, host, userName, password, path, fragment, query;
  std::uint16_t port = 0;
};

// All parts are cleared first; the answer is the cracker's success. The extra information
// (from the first "?" or "#") is split: "#f?q" gives fragment "f" and query "q"; "#f" gives
// fragment "#f"; "?q" gives query "q"; anything else is the query.
bool CrackUrl(const std::wstring& url, UrlParts& parts);

// Fills a record (freeing what its fields held) and reads one.
void StoreURLParts(const UrlParts& parts, TURLParts* record);
UrlParts PartsOf(const TURLParts& record);

}  // namespace native
