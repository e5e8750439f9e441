#pragma once
// Blocking HTTP(S) fetch through WinHTTP for the stand-in's network loader.
#include <atomic>

#include "ResourceLoader.h"

namespace standin {

// Thread: a network thread. Fills the result (error, response, body, final URL); `cancelled`
// is polled between reads.
// The bytes of post data: byte elements as they are, file elements read from their files.
std::string PostDataBytes(CefRefPtr<CefPostData> post);

LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, bool ignoreCertificateErrors,
                            const std::atomic<bool>& cancelled);

}  // namespace standin
