#pragma once
// TfrmWEBDebug: a plain top-level window that shows the page engine's developer tools for one
// browser frame, in a Chromium control of its own made on first use. Owned by the application
// window, so it stays with the application rather than with the browser window. Main thread.
#include <memory>
#include <string>

#include "forms/Form.h"
#include "frame/ChromiumControl.h"

namespace frame {

class TfrmWEBDebug {
 public:
  TfrmWEBDebug();
  ~TfrmWEBDebug();
  TfrmWEBDebug(const TfrmWEBDebug&) = delete;
  TfrmWEBDebug& operator=(const TfrmWEBDebug&) = delete;

  // Loads the tools' URL (again) and shows the window.
  void ShowTools(const std::wstring& devToolsUrl);
  HWND Handle() const;
  // The control, made on first use as a child filling the window.
  CefRefPtr<CefBrowser> DebugBrowser();

 private:
  class Form;
  class Events;
  Form* form_ = nullptr;  // owned by the application object
  std::unique_ptr<Events> events_;
  CefRefPtr<TChromium> cefBrowser;
};

}  // namespace frame
