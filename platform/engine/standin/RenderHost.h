#pragma once
// What the render side asks of the browser side, apart from the render side itself: the script
// contexts (V8Impl) report through it, and the render side holds their contexts.
#include <functional>
#include <string>

#include "ResourceLoader.h"
#include "engine/CefApp.h"

namespace standin {

// What the render side asks of the browser side. Called on the render thread; the completion
// functions may run on any thread.
class RenderHost {
 public:
  virtual ~RenderHost() = default;
  virtual bool BrowserClosed(CefRefPtr<CefBrowser> browser) = 0;
  virtual void TitleChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            const std::wstring& title) = 0;
  virtual void DocumentLoaded(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int seq,
                              int status) = 0;
  virtual void LoadChildFrame(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> parent,
                              const std::wstring& name, const std::wstring& url) = 0;
  virtual void Fetch(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     CefRefPtr<CefRequest> request, LoadDone done) = 0;
  // answer(success, input); a dialog that is never answered must be answered with cancel.
  virtual void Dialog(CefRefPtr<CefBrowser> browser, const std::wstring& origin,
                      cef_jsdialog_type_t type, const std::wstring& message,
                      const std::wstring& defaultText,
                      std::function<void(bool, std::wstring)> answer) = 0;
  virtual void Popup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                     const std::wstring& url, const std::wstring& name) = 0;
  virtual void Close(CefRefPtr<CefBrowser> browser) = 0;
  virtual void Console(CefRefPtr<CefBrowser> browser, const std::wstring& message,
                       const std::wstring& source) = 0;
  virtual void Record(const std::wstring& script) = 0;  // for the test-control interface
  // True once the engine stops (waits for answers then give up).
  virtual bool Stopping() = 0;
};

// The host of the render side inside the browser process (LocalRenderHost.cpp).
RenderHost& LocalRenderHost();
// The render side's host now: the local one, or the pipe's in a render sub-process (defined
// with the render side, RenderSide.cpp). Render thread.
RenderHost& CurrentRenderHost();

}  // namespace standin
