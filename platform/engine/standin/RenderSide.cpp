/*
 * Keeps one script context per frame id and runs the documents' scripts in it, on the render
 * thread. LoadDocument swaps the frame's context for a new one, walks the scanned HTML in order,
 * running scripts and starting the other loads through Host(), then fires the load event and
 * reports the end. Execute and EvalToText look up the context by the same frame id. FetchAndWait
 * blocks the thread on one reusable event, which works because each load signals it exactly once.
 */
#include "RenderSide.h"

#include <atomic>
#include <future>

#include "Engine.h"
#include "engine/values/ValueObjects.h"
#include "pageload/HtmlScan.h"
#include "pageload/UrlText.h"

namespace standin {

namespace {

// The answer of one synchronous load, handed from the thread that ends the load to the waiting
// render thread through an event of the render thread's own. A promise here made and closed a
// condition variable's kernel objects for every request, and its lock, still held by the waiter,
// cost the loading thread one more sleep and wake per request.
struct FetchAnswer {
  pageload::LoadResult result;
  HANDLE ready = nullptr;
  std::atomic<bool> answered{false};
  void Give(pageload::LoadResult&& r) {
    // The first answer wins. A second signal would stay set in the auto-reset event and end the
    // next load's wait before its result is there.
    if (answered.exchange(true)) return;
    // The result has to be in place before the event is set, because the waiting thread reads it
    // as soon as it wakes.
    result = std::move(r);
    ::SetEvent(ready);
  }
};

// Held only by the load's done callback: a load dropped without an answer ends the wait with
// ERR_ABORTED instead of never.
struct DroppedLoadGuard {
  explicit DroppedLoadGuard(std::shared_ptr<FetchAnswer> a) : answer(std::move(a)) {}
  DroppedLoadGuard(const DroppedLoadGuard&) = delete;
  DroppedLoadGuard& operator=(const DroppedLoadGuard&) = delete;
  std::shared_ptr<FetchAnswer> answer;
  // Also runs after a normal answer, where Give finds answered already set and does nothing.
  ~DroppedLoadGuard() {
    pageload::LoadResult aborted;
    aborted.error = ERR_ABORTED;
    answer->Give(std::move(aborted));
  }
};

}  // namespace

pageload::LoadResult FetchAndWait(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                  CefRefPtr<CefRequest> request) {
  // The render thread waits for one load at a time, so each wait takes exactly its own signal.
  const HANDLE ready = Engine::Get().Render().FetchDoneEvent();
  auto answer = std::make_shared<FetchAnswer>();
  answer->ready = ready;
  auto guard = std::make_shared<DroppedLoadGuard>(answer);
  Engine::Get().Render().Host().Fetch(browser, frame, request, [guard](pageload::LoadResult&& r) {
    guard->answer->Give(std::move(r));
  });
  // Leaves the callback as the guard's only holder. If this function kept its reference, a dropped
  // load would not destroy the guard and the wait below would not end.
  guard.reset();
  ::WaitForSingleObject(ready, INFINITE);
  return std::move(answer->result);
}

void RenderSide::OnThreadStarted(CefRefPtr<CefApp> app) {
  // Without an app or a handler the documents still load and run; just the callbacks are left out.
  handler_ = app ? app->GetRenderProcessHandler() : nullptr;
  if (!handler_) return;
  handler_->OnRenderThreadCreated(CefListValue::Create());
  inWebKitInit_ = true;
  handler_->OnWebKitInitialized();
  inWebKitInit_ = false;
}

// The handler is dropped last so that it still hears OnContextReleased for the remaining contexts.
// ReleaseContext removes its entry, which is what ends the loop.
void RenderSide::OnThreadStopping() {
  while (!contexts_.empty()) ReleaseContext(contexts_.begin()->first);
  handler_ = nullptr;
}

void RenderSide::BrowserCreated(CefRefPtr<CefBrowser> browser) {
  if (handler_) handler_->OnBrowserCreated(browser);
}

void RenderSide::BrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  // The ids are gathered first because ReleaseContext erases from the map that is being walked.
  std::vector<int64> frames;
  for (auto& [id, ctx] : contexts_)
    if (ctx->Browser()->GetIdentifier() == browser->GetIdentifier()) frames.push_back(id);
  for (int64 id : frames) ReleaseContext(id);
  if (handler_) handler_->OnBrowserDestroyed(browser);
}

void RenderSide::ReleaseContext(int64 frameId) {
  auto it = contexts_.find(frameId);
  if (it == contexts_.end()) return;
  // Holds the context past the erase. During the callback ContextOf no longer finds the frame, but
  // the context itself still works, as Dispose comes last.
  CefRefPtr<ContextImpl> ctx = it->second;
  contexts_.erase(it);
  if (handler_) handler_->OnContextReleased(ctx->Browser(), ctx->Frame(), ctx.get());
  ctx->Dispose();
}

CefRefPtr<CefV8Context> RenderSide::ContextOf(int64 frameId) {
  auto it = contexts_.find(frameId);
  return it == contexts_.end() ? nullptr : it->second.get();
}

void RenderSide::RunScript(ContextImpl* ctx, const std::wstring& code, const std::wstring& name) {
  std::wstring error;
  if (ctx->Run(code, name, &error)) return;
  Host().Record(L"error: " + error);
  Host().Console(ctx->Browser(), L"Uncaught " + error, name);
}

void RenderSide::LoadDocument(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              const std::wstring& url, const std::wstring& html, int seq,
                              int status) {
  int64 frameId = frame->GetIdentifier();
  ReleaseContext(frameId);
  // The old context is gone even when the browser has closed; in that case no new one is made and
  // no load end is reported.
  if (Host().BrowserClosed(browser)) return;
  CefRefPtr<ContextImpl> ctx = new ContextImpl(browser, frame, url);
  InstallPageNatives(ctx.get());
  // Entered before OnContextCreated, so a handler that asks for the frame's context in that
  // callback gets this one.
  contexts_[frameId] = ctx;
  if (handler_) handler_->OnContextCreated(browser, frame, ctx.get());
  pageload::HtmlScan scan = pageload::ScanHtml(html);
  if (scan.hasTitle) {
    std::string t = Utf8(scan.title);
    duk_push_string(ctx->duk(), t.c_str());
    ctx->CallHook("initTitle", 1);
  }
  std::vector<std::future<void>> pending;
  for (auto& item : scan.items) {
    // Checked for each item, since the browser can close while an earlier script runs or its load
    // is waited for.
    if (!ctx->IsValid() || Host().BrowserClosed(browser)) break;
    if (item.kind == pageload::HtmlItem::Script && item.url.empty()) {
      Host().Record(item.text);
      RunScript(ctx.get(), item.text, url);
      continue;
    }
    std::wstring target = pageload::ResolveUrl(url, item.url);
    if (item.kind == pageload::HtmlItem::Frame) {
      Host().LoadChildFrame(browser, frame, item.name, target);
      continue;
    }
    CefRefPtr<CefRequest> req = CefRequest::Create();
    req->SetURL(target);
    req->SetFirstPartyForCookies(url);
    if (item.kind == pageload::HtmlItem::Script) {
      values::SetResourceType(req, RT_SCRIPT);
      pageload::LoadResult r = FetchAndWait(browser, frame, req);
      // A script that could not be loaded is passed over and the items after it still run.
      if (r.error != ERR_NONE) continue;
      Host().Record(target);
      RunScript(ctx.get(), BodyText(r), target);
    } else {
      values::SetResourceType(req,
                              item.kind == pageload::HtmlItem::Image ? RT_IMAGE : RT_STYLESHEET);
      // The callback ignores the result, so a failed image counts as finished too. If it is
      // dropped uncalled, the broken promise still makes the future ready, and wait does not
      // throw.
      auto done = std::make_shared<std::promise<void>>();
      pending.push_back(done->get_future());
      Host().Fetch(browser, frame, req, [done](pageload::LoadResult&&) { done->set_value(); });
    }
  }
  // As in a browser, the load event waits for images and style sheets.
  for (auto& p : pending) p.wait();
  if (ctx->IsValid()) ctx->CallHook("fireLoad", 0);
  // Sent even when the context has become invalid in the meantime, with seq and status handed back
  // unchanged.
  Host().DocumentLoaded(browser, frame, seq, status);
}

void RenderSide::Execute(CefRefPtr<CefFrame> frame, const std::wstring& code,
                         const std::wstring& url, int) {
  auto it = contexts_.find(frame->GetIdentifier());
  if (it == contexts_.end()) return;
  // Code without a URL of its own is reported under the document's URL.
  RunScript(it->second.get(), code, url.empty() ? it->second->Url() : url);
}

std::wstring RenderSide::EvalToText(int64 frameId, const std::wstring& code) {
  auto it = contexts_.find(frameId);
  if (it == contexts_.end()) return L"error: no document";
  ContextImpl* ctx = it->second.get();
  std::wstring error;
  CefRefPtr<CefV8Value> result;
  if (!ctx->Run(code, L"eval", &error, &result)) return L"error: " + error;
  ContextScope scope(ctx);
  PushValue(ctx, result);
  // The safe variant turns a toString that throws into the error's text instead of letting the
  // error escape; the pop then takes the converted value off the stack.
  std::wstring text = Wide(duk_safe_to_string(ctx->duk(), -1));
  duk_pop(ctx->duk());
  return text;
}

void RenderSide::DeliverMessage(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefProcessMessage> message) {
  if (handler_) handler_->OnProcessMessageReceived(browser, PID_BROWSER, message);
}

RenderHost& CurrentRenderHost() { return Engine::Get().Render().Host(); }

}  // namespace standin
