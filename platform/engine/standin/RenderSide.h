#pragma once
// The render side: frame documents with their script contexts, page scripts, the
// render-process handler's callbacks and process messages to the render side.
// Every method runs on the render thread. It reaches the browser side only through its
// RenderHost: directly in the browser process, or over a pipe in a render sub-process.
#include <functional>
#include <map>
#include <string>

#include "RenderHost.h"
#include "ResourceLoader.h"
#include "V8Impl.h"
#include "Win/Handle.h"
#include "engine/CefApp.h"

namespace standin {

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
