#pragma once
// A browser frame of the test's own for the bridge's browser side without an engine: a real
// window of the calling thread (posted page-call ids reach `onRoute`), no host handler, and a
// cross-process block under a name the test chooses; what the bridge asks of it is counted.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>

#include "bridge/PageFrame.h"
#include "shell/ShareMem.h"

namespace bridge_test {

class FakeFrame : public bridge::IPageFrame {
 public:
  explicit FakeFrame(const std::string& blockKey = "FakeFrameBlock" +
                                                   std::to_string(::GetCurrentProcessId()))
      : block_(blockKey, false) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BridgeTestFakeFrame";
    ::RegisterClassW(&wc);
    hwnd_ = ::CreateWindowW(L"BridgeTestFakeFrame", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~FakeFrame() override { ::DestroyWindow(hwnd_); }

  // Dispatches the messages already posted to the frame's window.
  void PumpPosted() {
    MSG msg;
    while (::PeekMessageW(&msg, hwnd_, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  }

  HWND parent = nullptr;                // CallerHd: the parent process's window
  std::function<void(WPARAM)> onRoute;  // message 2045 reached the window
  std::function<void()> onSend;         // SendToRender, on the caller's thread
  std::atomic<int> sends{0}, closes{0};

  corvane::TProcWebBrowserEventEx EventHandler() override { return {}; }
  HWND EventSender() override { return hwnd_; }
  void* EventUserContext() override { return nullptr; }
  bool UsesIE() override { return false; }
  int OpenState() override { return 3; }
  std::string SrcUrl() override { return "page://site/fake.html"; }
  HWND RootHandle() override { return hwnd_; }
  HWND CallerHd() override { return parent; }
  shell::TShareMem& CrossProcessBlock() override { return block_; }
  void SetOpenState(std::uint8_t) override {}
  HWND WebId() override { return hwnd_; }
  bool IsNeedEvent() override { return true; }
  bool IsIncSubProcForm() override { return false; }
  bool HasRootForm() override { return false; }
  bool SendToRender(CefRefPtr<CefProcessMessage>) override {
    ++sends;
    if (onSend) onSend();
    return true;
  }
  void RootMoveWindow() override {}
  void RootToggleMax() override {}
  void RootMin() override {}
  void RootRestore() override {}
  void CloseFromPage() override { ++closes; }
  void FlashRoot() override {}
  std::string RootWindowState() override { return "wsNormal"; }
  std::string FormData() override { return {}; }
  void SetFormData(const std::string&) override {}
  void OpenWindow(const bridge::ShowRequest&) override {}
  void ModalResult(const bridge::PageCall&) override {}
  bridge::ScriptOutcome LoadScript(const std::string&) override { return {}; }
  bridge::ScriptOutcome RunScript(const std::string&) override { return {}; }
  std::wstring CallScript(const std::string&, const bridge::PageCall&) override { return {}; }
  bool NetworkReachable() override { return true; }
  void PostHealthResult(int) override {}
  void PostReloadUrl() override {}
  void ExcuteScript(const std::string&) override {}

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<FakeFrame*>(::GetWindowLongPtrW(h, GWLP_USERDATA));
    if (msg == 2045 && self && self->onRoute) {
      self->onRoute(wp);
      return 0;
    }
    return ::DefWindowProcW(h, msg, wp, lp);
  }

  HWND hwnd_ = nullptr;
  shell::TShareMem block_;
};

}  // namespace bridge_test
