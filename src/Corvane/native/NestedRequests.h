#pragma once
// A plug-in's nested request (IWebRequest's Serve of a request it made) goes through the same
// scheme handler as the page's own, on the calling thread. The handler's request objects call
// it, and the handler makes request objects: this header lets TWebRequest reach the handler
// without the handler's header, whose unit includes TWebRequest's (defined with the handler,
// WebNativeScheme.cpp).
#include "engine/CefBrowser.h"
#include "native/WebResponse.h"

namespace native {

// Serves the request completely and answers its response. Any thread of a plug-in's call.
ComPtr<TWebResponse> ServeNested(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefRequest> request);

}  // namespace native
