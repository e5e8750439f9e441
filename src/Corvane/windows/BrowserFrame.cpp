#include "windows/BrowserFrame.h"

#include <utility>

namespace windows {

namespace {

// The frame of a window until a page engine installs its own: a blank child window that shows
// nothing and ignores what it is asked to do.
class TBlankFrame final : public IBrowserFrame {
 public:
  explicit TBlankFrame(HWND parent) {
    hwnd_ = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  }
  ~TBlankFrame() override {
    if (hwnd_) ::DestroyWindow(hwnd_);
  }
  HWND Handle() override { return hwnd_; }
  void CreateBrowser() override {}
  void SetCanPreLoad(bool) override {}
  void LoadUrl(const std::string&) override {}
  void Reload() override {}
  void ExecuteScript(const std::string&) override {}
  void SendWindowCloseEvent() override {}
  void UnRegFun() override {}
  void Focus() override {}
  void Detach() override {}
  void SetEnabled(bool enabled) override { ::EnableWindow(hwnd_, enabled); }

 private:
  HWND hwnd_ = nullptr;
};

BrowserFrameFactory& Factory() {
  static BrowserFrameFactory factory;
  return factory;
}

}  // namespace

void SetBrowserFrameFactory(BrowserFrameFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<IBrowserFrame> CreateBrowserFrame(const BrowserFrameOptions& options) {
  if (Factory()) return Factory()(options);
  return std::make_unique<TBlankFrame>(options.Parent);
}

}  // namespace windows
