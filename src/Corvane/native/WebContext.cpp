/*
 * Carries out what a plug-in asks of its context. Helpers such as CallText, Execute and
 * RunFileDialog may throw, because the interface methods run them inside WebCall or WebText, which
 * turn a failure into an HRESULT. A page call goes from its arguments through CallText to a script
 * that Execute gives to the frame. A file dialog returns at once and reports later through its
 * callback object. The plug-in is held weakly throughout, so a context never keeps a module
 * loaded.
 */
#include "native/WebContext.h"

#include "native/CrackUrl.h"
#include "native/MainThreadWnd.h"
#include "native/NativePlugin.h"
#include "native/SchemeState.h"
#include "native/ScriptText.h"
#include "native/UrlCoding.h"
#include "native/VarRecText.h"
#include "native/WebCall.h"
#include "Win/BoundaryGuard.h"
#include "Win/HandleFields.h"

namespace native {
namespace {

// The engine's file-dialog callback: joins the chosen paths with ";" and tells the plug-in's
// callback on the main thread. Once the plug-in's module is gone its callback object is never
// called again, not even released (its code is no longer there).
class TMyRunFileDialogCallback : public CefRunFileDialogCallback {
 public:
  // The ComPtr takes its own reference, so the plug-in may release its pointer while the dialog is
  // still open.
  TMyRunFileDialogCallback(IWebRunFileDialogCallback* callback, std::weak_ptr<TNativePlugin> plugin)
      : FCallback(callback), plugin_(std::move(plugin)) {}
  ~TMyRunFileDialogCallback() override {
    // Detach drops the pointer without calling Release, which the ComPtr would otherwise do in
    // code that is no longer loaded.
    if (plugin_.expired()) FCallback.Detach();
  }
  void OnFileDialogDismissed(CefRefPtr<CefBrowserHost>,
                             const std::vector<CefString>& paths) override {
    if (plugin_.expired()) return;
    std::wstring joined;
    // A cancelled dialog has no paths and still reaches the plug-in, with an empty text. Two paths
    // give "C:\a.txt;C:\b.txt".
    for (std::size_t i = 0; i < paths.size(); ++i)
      joined += (i ? L";" : L"") + paths[i].ToWString();
    win::GuardedVoid("IWebRunFileDialogCallback.OnFileDialogDismissed", [&] {
      web::Bstr text(joined);
      FCallback->OnFileDialogDismissed(text.get());
    });
  }

 private:
  ComPtr<IWebRunFileDialogCallback> FCallback;
  std::weak_ptr<TNativePlugin> plugin_;
  IMPLEMENT_REFCOUNTING(TMyRunFileDialogCallback)
};

}  // namespace

TWebContext::TWebContext(CefRefPtr<CefBrowser> browser, std::int64_t frameId,
                         std::weak_ptr<TNativePlugin> plugin)
    : FPlugin(std::move(plugin)), FBrowser(browser), FFrameId(frameId) {}

// Must come before the last reference to the plug-in is dropped. The lock is needed because
// another thread may be copying the weak reference, and a weak_ptr does not allow that during a
// reset.
void TWebContext::ClearPlugin() {
  std::lock_guard guard(pluginLock_);
  FPlugin.reset();
}

// Returns a copy that the caller locks after pluginLock_ is free, so a plug-in whose last
// reference ends there is not destroyed under this lock.
std::weak_ptr<TNativePlugin> TWebContext::Plugin() {
  std::lock_guard guard(pluginLock_);
  return FPlugin;
}

// The last parameter is the index of the final element, not a count, so -1 means no arguments. For
// method f, -1 gives if (window["f"]) f(); and the values 1 and "a" give f(1,'a'); after the same
// guard.
std::wstring TWebContext::CallText(const std::wstring& method, const TWebVarRec* args,
                                   std::int32_t high) {
  std::wstring list;
  for (std::int32_t i = 0; i <= high; ++i) {
    if (!args) throw WebError(L"no arguments given");
    if (i) list += L",";
    list += ScriptArgOf(args[i]);
  }
  return PageCallText(method, list);
}

void TWebContext::Execute(const std::wstring& code) {
  // The frame is looked up by its identifier at each call, because it may have gone since the
  // request began. In that case the script is dropped and the caller sees success.
  CefRefPtr<CefFrame> frame = FBrowser ? FBrowser->GetFrame(FFrameId) : nullptr;
  if (frame && frame->IsValid()) frame->ExecuteJavaScript(code, L"", 0);
}

HRESULT TWebContext::GetFrameID(std::int64_t* Result) {
  return WebCall("IWebContext.GetFrameID", [&] { *Out(Result) = FFrameId; });
}

HRESULT TWebContext::GetRootPath(BSTR* Result) {
  return WebText("IWebContext.GetRootPath", Result, [&] { return RootPathOf(FBrowser); });
}

HRESULT TWebContext::GetSession(IWebSession** Result) {
  return WebCall("IWebContext.GetSession", [&] {
    // The result is checked and cleared before anything can throw, so a failure leaves a null
    // pointer behind.
    Out(Result);
    *Result = nullptr;
    // The strong reference lasts until the end of the call and keeps the module loaded while its
    // session is in use.
    std::shared_ptr<TNativePlugin> plugin = Plugin().lock();
    if (!plugin) throw WebError(L"the plugin has been destoryed!");
    // QueryInterface adds the reference that the caller then owns and must release.
    plugin->Session()->QueryInterface(__uuidof(IWebSession), reinterpret_cast<void**>(Result));
  });
}

HRESULT TWebContext::GetCommonSession(IWebSession** Result) {
  return WebCall("IWebContext.GetCommonSession", [&] {
    Out(Result);
    *Result = nullptr;
    CommonSession()->QueryInterface(__uuidof(IWebSession), reinterpret_cast<void**>(Result));
  });
}

HRESULT TWebContext::GetWindowHandle(std::uint32_t* Result) {
  return WebCall("IWebContext.GetWindowHandle", [&] {
    CefRefPtr<CefBrowserHost> host = FBrowser ? FBrowser->GetHost() : nullptr;
    *Out(Result) = win::HandleField(host ? host->GetWindowHandle() : nullptr);
  });
}

HRESULT TWebContext::Invoke(TWebMethod AMethod, WebBool InMainThread) {
  return WebCall("IWebContext.Invoke", [&] {
    if (!AMethod.Code) throw WebError(L"no method given");
    TMainThreadWnd* window = MainThreadWindow();
    // The hand-off happens only from another thread. On the main thread itself, or when there is
    // no window, the method runs directly on the calling thread.
    if (InMainThread && window && !window->IsMainThread()) {
      if (!window->Synchronize(AMethod)) throw WebError(L"the main thread did not run the method");
    } else {
      AMethod.Code(AMethod.Data);
    }
  });
}

HRESULT TWebContext::CrackUrl(BSTR AUrl, TURLParts* AURLParts, WebBool* Result) {
  return WebCall("IWebContext.CrackUrl", [&] {
    Out(AURLParts);
    Out(Result);
    UrlParts parts;
    // The qualifier is needed because the member of the same name hides the free function; the two
    // coding methods below do the same. The parts are stored even when the answer is false.
    const bool ok = native::CrackUrl(web::TextOf(AUrl), parts);
    StoreURLParts(parts, AURLParts);
    *Result = ok ? 1 : 0;
  });
}

HRESULT TWebContext::URLEncode(BSTR ASrc, BSTR* Result) {
  return WebText("IWebContext.URLEncode", Result,
                 [&] { return native::URLEncode(web::TextOf(ASrc)); });
}

HRESULT TWebContext::URLDecode(BSTR ASrc, BSTR* Result) {
  return WebText("IWebContext.URLDecode", Result,
                 [&] { return native::URLDecode(web::TextOf(ASrc)); });
}

HRESULT TWebContext::Eval(BSTR Code) {
  return WebCall("IWebContext.Eval", [&] { Execute(web::TextOf(Code)); });
}

HRESULT TWebContext::Call(BSTR Method, const TWebVarRec* Args, std::int32_t ArgsHigh) {
  // The arguments are converted before the frame is looked up, so an unsupported one is reported
  // even when the frame has gone.
  return WebCall("IWebContext.Call",
                 [&] { Execute(CallText(web::TextOf(Method), Args, ArgsHigh)); });
}

HRESULT TWebContext::ProcessMessage() {
  return WebCall("IWebContext.ProcessMessage", [&] { PumpMessages(); });
}

HRESULT TWebContext::OpenWindow(BSTR, std::int32_t, std::int32_t, std::uint32_t) { return S_OK; }

HRESULT TWebContext::OpenModalWindow(BSTR, std::int32_t, std::int32_t, std::int32_t* Result) {
  return WebCall("IWebContext.OpenModalWindow", [&] { *Out(Result) = -1; });
}

void TWebContext::RunFileDialog(cef_file_dialog_mode_t mode, BSTR title, BSTR defaultName,
                                BSTR acceptTypes, IWebRunFileDialogCallback* callback) {
  if (!callback) throw WebError(L"the dialog callback is missing!");
  std::vector<CefString> types;
  const std::wstring list = web::TextOf(acceptTypes);
  // Splits at ";" and skips empty pieces. For ".txt;;.doc" the starts are 0, 5 and 6, giving
  // ".txt", nothing and ".doc"; the next start, 11, lies past the length of 10 and ends the loop.
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(L';', start);
    if (end == std::wstring::npos) end = list.size();
    if (end > start) types.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  // Reached for an empty list as well as for one made of separators only.
  if (types.empty()) throw WebError(L"acceptTypes is empty!");
  CefRefPtr<CefBrowserHost> host = FBrowser ? FBrowser->GetHost() : nullptr;
  if (!host) throw WebError(L"the browser has no host");
  // The engine keeps the callback object until the dialog closes, and that object carries the weak
  // reference to tell whether the plug-in is still there.
  host->RunFileDialog(mode, web::TextOf(title), web::TextOf(defaultName), types,
                      new TMyRunFileDialogCallback(callback, Plugin()));
}

HRESULT TWebContext::OpenFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                    IWebRunFileDialogCallback* Callback) {
  return WebCall("IWebContext.OpenFileDialog", [&] {
    RunFileDialog(FILE_DIALOG_OPEN, Title, DefaultFileName, AcceptTypes, Callback);
  });
}

HRESULT TWebContext::OpenMultiFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                         IWebRunFileDialogCallback* Callback) {
  return WebCall("IWebContext.OpenMultiFileDialog", [&] {
    RunFileDialog(FILE_DIALOG_OPEN_MULTIPLE, Title, DefaultFileName, AcceptTypes, Callback);
  });
}

HRESULT TWebContext::SaveFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                    IWebRunFileDialogCallback* Callback) {
  return WebCall("IWebContext.SaveFileDialog", [&] {
    RunFileDialog(FILE_DIALOG_SAVE, Title, DefaultFileName, AcceptTypes, Callback);
  });
}

HRESULT TWebContext::OpenFolderDialog(BSTR, BSTR, IWebRunFileDialogCallback*) { return S_OK; }

}  // namespace native
