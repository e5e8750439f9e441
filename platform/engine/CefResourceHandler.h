#pragma once
// Custom request handling: scheme handler factories, resource handlers and their callbacks.
// Thread: every method here is called on the engine's I/O thread.
#include "CefRequest.h"

class CefBrowser;
class CefFrame;

// Resumes or cancels a pending request; any thread may call it.
class CefCallback : public virtual CefBase {
 public:
  virtual void Continue() = 0;
  virtual void Cancel() = 0;
};

// Thread: I/O.
class CefResourceHandler : public virtual CefBase {
 public:
  // Answer true and call callback->Continue() when headers are available (now or later);
  // false cancels the request.
  virtual bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) = 0;
  // Fill the response; response_length -1 for unknown; a non-empty redirectUrl redirects.
  virtual void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                  CefString& redirectUrl) = 0;
  // Copy up to bytes_to_read bytes; answer true with bytes_read > 0, or true with bytes_read 0
  // and call callback->Continue() later when more data is ready; false when the body ended.
  virtual bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                            CefRefPtr<CefCallback> callback) = 0;
  virtual void Cancel() = 0;
};

// Thread: I/O. browser and frame are null for requests of CefURLRequest.
class CefSchemeHandlerFactory : public virtual CefBase {
 public:
  virtual CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                               CefRefPtr<CefFrame> frame,
                                               const CefString& scheme_name,
                                               CefRefPtr<CefRequest> request) = 0;
};

// Given to CefApp::OnRegisterCustomSchemes. Thread: the one that starts the engine (and the
// render thread of a render sub-process).
class CefSchemeRegistrar : public virtual CefBase {
 public:
  virtual bool AddCustomScheme(const CefString& scheme_name, bool is_standard, bool is_local,
                               bool is_display_isolated) = 0;
};
