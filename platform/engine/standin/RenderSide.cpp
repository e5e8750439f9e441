#include "RenderSide.h"

#include <future>

#include "BrowserImpl.h"
#include "Engine.h"
#include "HtmlScan.h"
#include "UrlText.h"

namespace standin {

LoadResult FetchAndWait(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request) {
  auto promise = std::make_shared<std::promise<LoadResult>>();
  auto future = promise->get_future();
  StartLoad(browser, frame, request, [promise](LoadResult&& r) { promise->set_value(std::move(r)); });
  return future.get();
}

void RenderSide::OnThreadStarted(CefRefPtr<CefApp> app) {
  handler_ = app ? app->GetRenderProcessHandler() : nullptr;
  if (!handler_) return;
  handler_->OnRenderThreadCreated(CefListValue::Create());
  inWebKitInit_ = true;
  handler_->OnWebKitInitialized();
  inWebKitInit_ = false;
}

void RenderSide::OnThreadStopping() {
  while (!contexts_.empty()) ReleaseContext(contexts_.begin()->first);
  handler_ = nullptr;
}

void RenderSide::BrowserCreated(CefRefPtr<BrowserImpl> browser) {
  if (handler_) handler_->OnBrowserCreated(browser.get());
}

void RenderSide::BrowserDestroyed(CefRefPtr<BrowserImpl> browser) {
  for (auto& f : browser->Frames()) ReleaseContext(f->GetIdentifier());
  if (handler_) handler_->OnBrowserDestroyed(browser.get());
}

void RenderSide::ReleaseContext(int64 frameId) {
  auto it = contexts_.find(frameId);
  if (it == contexts_.end()) return;
  CefRefPtr<ContextImpl> ctx = it->second;
  contexts_.erase(it);
  if (handler_) handler_->OnContextReleased(ctx->Browser().get(), ctx->Frame().get(), ctx.get());
  ctx->Dispose();
}

CefRefPtr<CefV8Context> RenderSide::ContextOf(int64 frameId) {
  auto it = contexts_.find(frameId);
  return it == contexts_.end() ? nullptr : it->second.get();
}

void RenderSide::RunScript(ContextImpl* ctx, const std::wstring& code, const std::wstring& name) {
  std::wstring error;
  if (ctx->Run(code, name, &error)) return;
  Engine::Get().WithRecords([&](Records& r) { r.executedScripts.push_back(L"error: " + error); });
  auto b = ctx->Browser();
  Engine::Get().PostUi([b, error, name] {
    if (auto d = b->Display()) d->OnConsoleMessage(b.get(), L"Uncaught " + error, name, 0);
  });
}

void RenderSide::LoadDocument(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame, const std::wstring& url,
                              const std::wstring& html, int seq, int status) {
  int64 frameId = frame->GetIdentifier();
  ReleaseContext(frameId);
  if (browser->Closed()) return;
  CefRefPtr<ContextImpl> ctx = new ContextImpl(browser, frame, url);
  InstallPageNatives(ctx.get());
  contexts_[frameId] = ctx;
  if (handler_) handler_->OnContextCreated(browser.get(), frame.get(), ctx.get());
  HtmlScan scan = ScanHtml(html);
  if (scan.hasTitle) {
    std::string t = Utf8(scan.title);
    duk_push_string(ctx->duk(), t.c_str());
    ctx->CallHook("initTitle", 1);
  }
  for (auto& item : scan.items) {
    if (!ctx->IsValid() || browser->Closed()) break;
    if (item.kind == HtmlItem::Script && item.url.empty()) {
      Engine::Get().WithRecords([&](Records& r) { r.executedScripts.push_back(item.text); });
      RunScript(ctx.get(), item.text, url);
      continue;
    }
    std::wstring target = ResolveUrl(url, item.url);
    if (item.kind == HtmlItem::Frame) {
      auto parent = frame;
      std::wstring name = item.name;
      Engine::Get().PostUi([browser, parent, name, target] { browser->LoadChildFrame(parent, name, target); });
      continue;
    }
    CefRefPtr<CefRequest> req = CefRequest::Create();
    req->SetURL(target);
    req->SetFirstPartyForCookies(url);
    if (item.kind == HtmlItem::Script) {
      req->SetResourceType(RT_SCRIPT);
      LoadResult r = FetchAndWait(browser.get(), frame.get(), req);
      if (r.error != ERR_NONE) continue;
      Engine::Get().WithRecords([&](Records& rec) { rec.executedScripts.push_back(target); });
      RunScript(ctx.get(), BodyText(r), target);
    } else {
      req->SetResourceType(item.kind == HtmlItem::Image ? RT_IMAGE : RT_STYLESHEET);
      StartLoad(browser.get(), frame.get(), req, [](LoadResult&&) {});
    }
  }
  if (ctx->IsValid()) ctx->CallHook("fireLoad", 0);
  Engine::Get().PostUi([browser, frame, seq, status] { browser->DocumentLoaded(frame, seq, status); });
}

void RenderSide::Execute(CefRefPtr<FrameImpl> frame, const std::wstring& code, const std::wstring& url, int) {
  auto it = contexts_.find(frame->GetIdentifier());
  if (it == contexts_.end()) return;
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
  std::wstring text = Wide(duk_safe_to_string(ctx->duk(), -1));
  duk_pop(ctx->duk());
  return text;
}

void RenderSide::DeliverMessage(CefRefPtr<BrowserImpl> browser, CefRefPtr<CefProcessMessage> message) {
  if (handler_) handler_->OnProcessMessageReceived(browser.get(), PID_BROWSER, message);
}

}  // namespace standin
