#pragma once
// A scheme handler factory for tests: answers each request with the body a function gives for
// its URL and method, continuing asynchronously from the I/O thread's queue like a real handler.
#include <atomic>
#include <functional>
#include <string>

#include "engine/CefApp.h"
#include "engine/CefResourceHandler.h"

namespace engine_test {

struct Answer {
  int status = 200;
  std::string mime = "text/html";
  std::string body;
  std::string statusText;  // empty: "OK" for 200, else "Not Found"
};

class TestSchemeFactory : public CefSchemeHandlerFactory {
 public:
  using Responder = std::function<Answer(const std::string& url, const std::string& method,
                                         const std::string& post)>;
  // For schemes that need the whole request (headers) or the requesting frame. I/O thread.
  using RequestResponder =
      std::function<Answer(CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request)>;
  explicit TestSchemeFactory(Responder r) : responder_(std::move(r)) {}
  explicit TestSchemeFactory(RequestResponder r) : requestResponder_(std::move(r)) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest> request) override;
  std::atomic<int> created{0};
  std::atomic<int> createdOffIo{0};

 private:
  Responder responder_;
  RequestResponder requestResponder_;
  IMPLEMENT_REFCOUNTING(TestSchemeFactory)
};

}  // namespace engine_test
