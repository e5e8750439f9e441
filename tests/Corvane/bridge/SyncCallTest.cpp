// Synchronous page calls that get no reply in time, in the thread render mode with short limits:
// the lock time-out and the reply time-out give their texts, and a reply that comes after its
// call gave up is never taken for the next call's reply.
#include <gtest/gtest.h>

#include <future>

#include "BridgeFixture.h"
#include "render/AppExternal.h"
#include "bridge/ReplyBlock.h"
#include "frame/MyBrowser.h"
#include "shell/ShareMem.h"
#include "windows/MainForm.h"

using namespace bridge_test;

namespace {

// Calls the page-object handler of a new context of the page's main frame on the render thread.
class RenderCall : public CefTask {
 public:
  RenderCall(CefRefPtr<CefBrowser> browser, std::wstring function, std::wstring action)
      : browser_(browser), function_(std::move(function)), action_(std::move(action)) {}
  void Execute() override {
    CefRefPtr<CefV8Context> ctx = browser_->GetMainFrame()->GetV8Context();
    Result r;
    if (ctx && ctx->Enter()) {
      CefRefPtr<CefV8Handler> handler =
          new render::TTamberkAppExternal(ctx, browser_->GetIdentifier());
      CefRefPtr<CefV8Value> retval;
      CefString exception;
      r.handled = handler->Execute(function_, ctx->GetGlobal(), {CefV8Value::CreateString(action_)},
                                   retval, exception);
      r.value = retval && retval->IsString() ? retval->GetStringValue().ToWString() : L"<none>";
      ctx->Exit();
    }
    result.set_value(r);
  }
  struct Result {
    bool handled = false;
    std::wstring value;
  };
  std::promise<Result> result;

 private:
  CefRefPtr<CefBrowser> browser_;
  std::wstring function_, action_;
  IMPLEMENT_REFCOUNTING(RenderCall)
};

RenderCall::Result CallOnRenderThread(Host& host, CefRefPtr<CefBrowser> browser,
                                      const wchar_t* action) {
  CefRefPtr<RenderCall> call = new RenderCall(browser, L"SyncCallFun", action);
  auto future = call->result.get_future();
  EXPECT_TRUE(CefPostTask(TID_RENDERER, call.get()));
  host.Pump([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  return future.get();
}

}  // namespace

TEST(SyncCalls, TimeOutsAndLateReplies) {
  EngineFolder folder(RenderMode::Thread);
  EXPECT_TRUE(folder.Run("SyncCallsChild", "TimeOutsAndLateReplies"));
}

TEST(SyncCallsChild, DISABLED_TimeOutsAndLateReplies) {
  Host host;
  ASSERT_TRUE(host.started());
  bridge::SetSyncCallLimits({/*lockMs=*/150, /*replyMs=*/1000});
  host.Serve({{"p.html", "<title>ready</title>"}, {"late.html", R"(<script>
var slow = external.SyncCallFun("app.slow");
var fast = external.SyncCallFun("app.fast");
document.title = "late " + slow + " " + fast;
</script>)"}});
  host.respond = [](const HostEvent& e, IAppContext* ctx) {
    if (e.type != 10) return;
    // The slow answer comes long after its call gave up, while the next call waits.
    if (e.name == "app.slow") ::Sleep(1500);
    SetRet(ctx, e.name);
  };
  windows::TMainForm* form = host.Open("page://site/p.html");
  ASSERT_TRUE(form);
  ASSERT_TRUE(host.WaitTitle("ready"));
  auto* frame = dynamic_cast<frame::TMyBrowser*>(form->getCurrentCef(false));
  ASSERT_TRUE(frame);
  CefRefPtr<CefBrowser> browser = frame->EngineBrowser();
  ASSERT_TRUE(browser);

  // Another holder of the render process's reply-block lock: the call gives up, sends nothing.
  {
    shell::TShareMem other(bridge::ReplyBlockName(::GetCurrentProcessId()), false);
    std::promise<void> locked, release;
    std::thread holder([&] {
      other.LockMap(INFINITE);
      locked.set_value();
      release.get_future().wait();
      other.unLockMap();
    });
    locked.get_future().wait();
    const RenderCall::Result r = CallOnRenderThread(host, browser, L"app.blocked");
    release.set_value();
    holder.join();
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(r.value, L"ShareMem加锁超时!");
    EXPECT_FALSE(host.FindEvent(10, "app.blocked"));
  }
  // No reply in time: the reply time-out text.
  {
    const RenderCall::Result r = CallOnRenderThread(host, browser, L"app.slow");
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(r.value, L"等数据返回超时!");
  }
  // A page: its first call times out, the late answer "app.slow" is not its second call's.
  frame->SetUrl("page://site/late.html");
  EXPECT_TRUE(host.WaitTitle("late undefined app.fast"));
  EndChild();
}
