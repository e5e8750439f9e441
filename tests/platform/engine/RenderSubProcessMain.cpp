// The render sub-process program of the engine tests: loads the stand-in engine beside the test
// programs and runs the render side for the browser process that started it. Its page-side
// behaviour: an extension with a native function "pid()" and a "ping" message answered with
// "pong" carrying the text, the process id and the page's title.
#include <windows.h>

#include "PageDriver.h"
#include "engine/CefLibrary.h"

namespace {

class PidHandler : public CefV8Handler {
 public:
  bool Execute(const CefString&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
               CefRefPtr<CefV8Value>& retval, CefString&) override {
    retval = CefV8Value::CreateInt(int(GetCurrentProcessId()));
    return true;
  }
  IMPLEMENT_REFCOUNTING(PidHandler)
};

}  // namespace

int main() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring dir(exe);
  dir.resize(dir.rfind(L'\\') + 1);
  try {
    cef_library::Load(dir + L"standin\\libcef.dll");
  } catch (const cef_library::LoadError&) {
    return 2;
  }
  CefRefPtr<engine_test::TestApp> app = new engine_test::TestApp;
  app->onWebKitInitialized = [] {
    CefRegisterExtension("sub/pid",
                         "var sub = { pid: function () { native function pid(); return pid(); } };",
                         new PidHandler);
  };
  app->onRenderMessage = [](CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> msg) {
    auto reply = CefProcessMessage::Create("pong");
    auto out = reply->GetArgumentList();
    out->SetString(0, msg->GetArgumentList()->GetString(0).ToString() + "!");
    out->SetInt(1, int(GetCurrentProcessId()));
    CefRefPtr<CefV8Value> title;
    CefRefPtr<CefV8Exception> e;
    auto ctx = browser->GetMainFrame()->GetV8Context();
    out->SetString(2, ctx && ctx->Eval("document.title", title, e) ? title->GetStringValue()
                                                                   : CefString("none"));
    browser->SendProcessMessage(PID_BROWSER, reply);
    return true;
  };
  int code = CefExecuteProcess(CefMainArgs{GetModuleHandleW(nullptr)}, app.get());
  app = nullptr;
  cef_library::Unload();
  return code;
}
