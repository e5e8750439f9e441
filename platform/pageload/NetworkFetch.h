#pragma once
// Blocking HTTP(S) fetch through WinHTTP, the network loader of both stand-in page cores (the
// engine stand-in and the Internet Explorer stand-in).
#include <atomic>
#include <string>

#include "engine/CefRequest.h"

namespace pageload {

// What a load answers: the engine's error code, the response, its body and the final URL.
struct LoadResult {
  int error = 0;  // cef_errorcode_t
  CefRefPtr<CefResponse> response;
  std::string body;
  std::wstring url;  // after redirects
};

// Thread: a network thread. Fills the result (error, response, body, final URL); `cancelled`
// is polled between reads.
// The bytes of post data: byte elements as they are, file elements read from their files.
std::string PostDataBytes(CefRefPtr<CefPostData> post);

LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, bool ignoreCertificateErrors,
                            const std::atomic<bool>& cancelled);

}  // namespace pageload
