#pragma once
// Serving `native` requests in tests without a started engine: a request object, the scheme's
// resource handler, and the answer read back the way the engine reads it.
#include <map>
#include <string>

#include "engine/CefRequest.h"

namespace scheme_test {

struct Answer {
  int status = 0;
  std::wstring statusText;
  std::wstring mime;
  std::multimap<std::wstring, std::wstring> headers;
  std::string body;
};

// The engine's objects (requests, responses, post data) come from the engine library: loads
// the stand-in's once (its objects need no started engine). True when it is loaded.
bool LoadEngineLibrary();

// Serves one request on the calling thread (browser and frame null, as for URL requests).
Answer Serve(const std::wstring& url, const std::wstring& method = L"GET",
             const std::multimap<std::wstring, std::wstring>& headers = {});

// A "native://<drive>//<path>" URL for a local file.
std::wstring DriveUrl(const std::wstring& path);
// The test plug-in module beside the test program.
std::wstring PluginPath();
std::wstring PluginUrl(const std::wstring& subPath = L"methods");
std::string Narrow(const std::wstring& w);

}  // namespace scheme_test
