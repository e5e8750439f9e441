#pragma once
// URL requests the application makes through the stand-in's resource pipeline.
#include "engine/CefUrlRequest.h"

namespace standin {

// Starts a request; the client's calls arrive on the calling thread (UI, I/O or render; any
// other thread gets them on the I/O thread). Null before the engine is initialised.
CefRefPtr<CefURLRequest> StartURLRequest(CefRefPtr<CefRequest> request,
                                         CefRefPtr<CefURLRequestClient> client);

}  // namespace standin
