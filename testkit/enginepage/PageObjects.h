#pragma once
// Objects that a test or a benchmark driving a page of the engine hands the engine: the client
// that keeps the browser once its page has loaded, and the visitor that takes the text a page
// answers (the stand-in control's EvalInFrame, a frame's GetSource). Main thread.
#include <string>

#include "engine/CefClient.h"

namespace enginepage {

class PageClient : public CefClient, public CefLoadHandler {
 public:
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame>, int) override { loaded = b; }
  CefRefPtr<CefBrowser> loaded;
  IMPLEMENT_REFCOUNTING(PageClient)
};

class PageResult : public CefStringVisitor {
 public:
  void Visit(const CefString& s) override {
    text = s.ToString();
    done = true;
  }
  std::string text;
  bool done = false;
  IMPLEMENT_REFCOUNTING(PageResult)
};

}  // namespace enginepage
