/*
 * Wraps a text in a COM object that keeps its own copy, so the caller's string may go away before
 * the host asks for it through GetText.
 */
#include "WebScript.h"

#include "Win/ComObject.h"

namespace nimbrel::plugin {
namespace {

class TWebScript final : public win::ComObject<IWebScript> {
 public:
  explicit TWebScript(std::wstring text) : text_(std::move(text)) {}
  // Called by the host.
  HRESULT STDMETHODCALLTYPE GetText(BSTR* Result) override {
    return web::StoreText(Result, text_.data(), text_.size());
  }

 private:
  std::wstring text_;
};

}  // namespace

ComRef<IWebScript> MakeWebScript(const std::wstring& text) {
  return win::MakeComObject<TWebScript>(text);
}

}  // namespace nimbrel::plugin
