/*
 * Turns the control's callbacks into a list of text lines in the order they arrive, which tests
 * can compare as a whole, and answers the callbacks from fields that a test sets beforehand.
 * Status texts go into a list of their own, and finished documents and errors are counted as well,
 * so that a test can wait for a number. The rest gives a control a real window to live in and
 * turns file paths into addresses.
 */
#pragma once
// What the Internet Explorer core's tests share: a recorder of the control's events (one line
// each, UTF-8) and a window to hold a control.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Text/Utf.h"
#include "ie/IeBrowser.h"

namespace ie_test {

class Recorder : public ie::IIeBrowserEvents {
 public:
  void BeforeNavigate2(const std::wstring& url, bool& cancel) override {
    Add(L"before " + url);
    // An address with "blocked" anywhere in it is cancelled. The hook below runs after this, so it
    // finds the event already recorded and the answer already given.
    cancel = url.find(L"blocked") != std::wstring::npos;
    if (onBefore) onBefore();
  }
  void NavigateComplete2(const std::wstring& url) override { Add(L"complete2 " + url); }
  void DocumentComplete(const std::wstring& url) override {
    Add(L"document " + url);
    ++documents;
  }
  void TitleChange(const std::wstring& text) override {
    Add(L"title " + text);
    // Throws after recording, so the event is in the list even when the handler fails.
    if (throwOnTitle) throw std::runtime_error("handler failed");
  }
  void NewWindow2(ie::IIeBrowser*& target, bool& cancel) override {
    Add(L"new-window");
    target = newWindowTarget;
    // Without a target set by the test, the new window is refused.
    cancel = !target;
  }
  void NavigateError(const std::wstring& url, int status, bool&) override {
    Add(L"error " + std::to_wstring(status) + L" " + url);
    ++errors;
  }
  void StatusTextChange(const std::wstring& text) override { statusTexts.push_back(text); }
  void CommandStateChange(int command, bool enabled) override {
    // Only the back command is recorded, as "back 1" or "back 0"; the others are ignored.
    if (command == ie::CSC_NAVIGATEBACK) Add(std::wstring(L"back ") + (enabled ? L"1" : L"0"));
  }
  void WindowClosing(bool, bool&) override { Add(L"closing"); }
  void DownloadBegin() override { Add(L"download-begin"); }
  void DownloadComplete() override { Add(L"download-complete"); }

  void Add(const std::wstring& e) { events.push_back(text::WideToUtf8(e)); }
  std::vector<std::string> events;
  std::vector<std::wstring> statusTexts;
  int documents = 0;
  int errors = 0;
  // Not owned; it has to stay alive while the control may ask for a new window.
  ie::IIeBrowser* newWindowTarget = nullptr;
  bool throwOnTitle = false;
  std::function<void()> onBefore;
};

// A visible top-level window (a static control) that holds a control; destroyed at the end.
class HostWindow {
 public:
  HostWindow()
      : hwnd_(::CreateWindowExW(0, L"STATIC", L"IE host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                400, 300, nullptr, nullptr, nullptr, nullptr)) {}
  ~HostWindow() { ::DestroyWindow(hwnd_); }
  // A copy would destroy the same window a second time.
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

inline std::wstring FileUrl(const std::wstring& path) {
  std::wstring u = L"file:///" + path;
  for (auto& c : u)
    if (c == L'\\') c = L'/';
  return u;
}

}  // namespace ie_test
