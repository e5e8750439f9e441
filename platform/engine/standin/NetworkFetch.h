#pragma once
// Blocking HTTP(S) fetch through WinHTTP for the stand-in's network loader.
#include <atomic>

#include "ResourceLoader.h"

namespace standin {

// Thread: a network thread. Fills the result (error, response, body, final URL); `cancelled`
// is polled between reads.
LoadResult FetchFromNetwork(CefRefPtr<CefRequest> request, bool ignoreCertificateErrors,
                            const std::atomic<bool>& cancelled);

}  // namespace standin
