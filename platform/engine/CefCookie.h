#pragma once
// The engine's cookie store.
#include "CefBase.h"

// Told when an asynchronous cookie operation has finished. Thread: I/O.
class CefCompletionHandler : public virtual CefBase {
 public:
  virtual void OnComplete() = 0;
};

// Any thread.
class CefCookieManager : public virtual CefBase {
 public:
  static CefRefPtr<CefCookieManager> GetGlobalManager();
  // An empty path keeps cookies in memory only.
  virtual bool SetStoragePath(const CefString& path, bool persist_session_cookies) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionHandler> handler) = 0;
  virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name) = 0;
};
