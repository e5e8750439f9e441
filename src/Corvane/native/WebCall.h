#pragma once
// The edge of every host operation of the plug-in interface set: failures become the error
// channel of the interface set (an HRESULT and the thread's error information), never a C++
// exception in the plug-in's frames. Expected failures are thrown inside as WebError with the
// text the plug-in sees; anything else is logged through the boundary guard as well.
#include <stdexcept>
#include <string>

#include "Web/WebNativeCall.h"
#include "Win/BoundaryGuard.h"

namespace native {

// A failure with the text a plug-in sees ("request is invalid!").
class WebError : public std::runtime_error {
 public:
  explicit WebError(std::wstring text) : std::runtime_error("web error"), text_(std::move(text)) {}
  const std::wstring& text() const { return text_; }

 private:
  std::wstring text_;
};

// The wide text of an exception being handled (only inside a catch block).
std::wstring CurrentExceptionText();

// Runs body(); S_OK when it returned, the error channel's failure when it threw.
template <typename F>
HRESULT WebCall(const char* where, F&& body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const WebError& e) {
    return web::ReportError(e.text().c_str());
  } catch (...) {
    win::ReportBoundaryException(where);
    std::wstring text;
    try {
      text = CurrentExceptionText();
    } catch (...) {
    }
    return web::ReportError(text.c_str());
  }
}

// Checks an out-parameter.
template <typename T>
T* Out(T* p) {
  if (!p) throw WebError(L"missing result variable");
  return p;
}

// A text result: value() is stored in *result (what it held is freed) when it returns.
template <typename F>
HRESULT WebText(const char* where, BSTR* result, F&& value) noexcept {
  return WebCall(where, [&] {
    Out(result);
    const std::wstring text = value();
    web::StoreText(result, text.data(), text.size());
  });
}

}  // namespace native
