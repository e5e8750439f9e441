#pragma once
// The render side: frame documents with their script contexts, page scripts, the
// render-process handler's callbacks and process messages to the render side.
// Every method runs on the render thread.
#include <functional>
#include <map>
#include <string>

#include "CefApp.h"
#include "ResourceLoader.h"
#include "V8Impl.h"

namespace standin {

class BrowserImpl;
class FrameImpl;

class RenderSide {
 public:
  void OnThreadStarted(CefRefPtr<CefApp> app);
  void OnThreadStopping();
  bool InWebKitInitialization() const { return inWebKitInit_; }

  void BrowserCreated(CefRefPtr<BrowserImpl> browser);
  void BrowserDestroyed(CefRefPtr<BrowserImpl> browser);
  // Replaces the frame's document: releases the old context, creates the new one, runs the
  // page's scripts in order and reports the load's end to the browser side.
  void LoadDocument(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, const std::wstring& url,
                    const std::wstring& html, int seq, int status);
  void Execute(CefRefPtr<FrameImpl> frame, const std::wstring& code, const std::wstring& url, int line);
  // Runs code in the frame's context and answers the result as text ("error: ..." on failure).
  std::wstring EvalToText(int64 frameId, const std::wstring& code);
  void DeliverMessage(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefProcessMessage> message);
  CefRefPtr<CefV8Context> ContextOf(int64 frameId);

 private:
  void ReleaseContext(int64 frameId);
  void RunScript(ContextImpl* ctx, const std::wstring& code, const std::wstring& name);

  CefRefPtr<CefRenderProcessHandler> handler_;
  bool inWebKitInit_ = false;
  std::map<int64, CefRefPtr<ContextImpl>> contexts_;
};

// Installs the page objects (window, document, location, timers, XMLHttpRequest, dialogs) and
// the registered extensions into a new context.
void InstallPageNatives(ContextImpl* ctx);
// Loads a URL through the pipeline and waits for it (render thread only; never the UI thread).
LoadResult FetchAndWait(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request);

}  // namespace standin
