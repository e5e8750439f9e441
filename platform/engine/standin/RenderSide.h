#pragma once
// The render side: frame documents with their script contexts, page scripts, the
// render-process handler's callbacks and process messages to the render side.
// Every method runs on the render thread. It reaches the browser side only through its
// RenderHost: directly in the browser process, or over a pipe in a render sub-process.
#include <functional>
#include <map>
#include <string>

#include "ResourceLoader.h"
#include "V8Impl.h"
#include "Win/Handle.h"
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

// The host of the render side inside the browser process.
RenderHost& LocalRenderHost();

class RenderSide {
 public:
  void SetHost(RenderHost* host) { host_ = host; }
  RenderHost& Host() { return host_ ? *host_ : LocalRenderHost(); }
  // Auto-reset; set once for each synchronous load that the render thread waits for.
  HANDLE FetchDoneEvent() const { return fetchDone_.get(); }
  void OnThreadStarted(CefRefPtr<CefApp> app);
  void OnThreadStopping();
  bool InWebKitInitialization() const { return inWebKitInit_; }

  void BrowserCreated(CefRefPtr<CefBrowser> browser);
  void BrowserDestroyed(CefRefPtr<CefBrowser> browser);
  // Replaces the frame's document: releases the old context, creates the new one, runs the
  // page's scripts in order and reports the load's end to the browser side.
  void LoadDocument(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                    const std::wstring& url, const std::wstring& html, int seq, int status);
  void Execute(CefRefPtr<CefFrame> frame, const std::wstring& code, const std::wstring& url,
               int line);
  // Runs code in the frame's context and answers the result as text ("error: ..." on failure).
  std::wstring EvalToText(int64 frameId, const std::wstring& code);
  void DeliverMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> message);
  CefRefPtr<CefV8Context> ContextOf(int64 frameId);

 private:
  void ReleaseContext(int64 frameId);
  void RunScript(ContextImpl* ctx, const std::wstring& code, const std::wstring& name);

  RenderHost* host_ = nullptr;
  win::UniqueHandle fetchDone_{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  CefRefPtr<CefRenderProcessHandler> handler_;
  bool inWebKitInit_ = false;
  std::map<int64, CefRefPtr<ContextImpl>> contexts_;
};

// Installs the page objects (window, document, location, timers, XMLHttpRequest, dialogs) and
// the registered extensions into a new context.
void InstallPageNatives(ContextImpl* ctx);
// Loads a URL through the browser side's pipeline and waits for it (render thread only).
pageload::LoadResult FetchAndWait(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request);

}  // namespace standin
