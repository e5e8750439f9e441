#pragma once
// Requests made by the application itself through the engine's resource pipeline.
#include "CefRequest.h"

class CefURLRequestClient;

// Create on the UI, I/O or render thread; the client's methods arrive on that same thread.
class CefURLRequest : public virtual CefBase {
 public:
  using Status = cef_urlrequest_status_t;
  using ErrorCode = cef_errorcode_t;
  static CefRefPtr<CefURLRequest> Create(CefRefPtr<CefRequest> request,
                                         CefRefPtr<CefURLRequestClient> client);
  virtual CefRefPtr<CefRequest> GetRequest() = 0;
  virtual CefRefPtr<CefURLRequestClient> GetClient() = 0;
  virtual Status GetRequestStatus() = 0;
  virtual ErrorCode GetRequestError() = 0;
  virtual CefRefPtr<CefResponse> GetResponse() = 0;
  virtual void Cancel() = 0;
};

// Thread: the thread that created the request.
class CefURLRequestClient : public virtual CefBase {
 public:
  virtual void OnRequestComplete(CefRefPtr<CefURLRequest> request) = 0;
  virtual void OnUploadProgress(CefRefPtr<CefURLRequest> request, uint64_t current,
                                uint64_t total) = 0;
  virtual void OnDownloadProgress(CefRefPtr<CefURLRequest> request, uint64_t current,
                                  uint64_t total) = 0;
  virtual void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data,
                              size_t data_length) = 0;
};
