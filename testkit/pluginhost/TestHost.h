#pragma once
// A host of the plug-in interface set for tests: request, response, body and context objects
// that behave as the framework's `native` scheme describes them (typed bodies report their MIME
// type, headers read back URL-decoded, Invoke hands over to the main thread and waits, Call turns
// its arguments into one script text), so that plug-ins are driven through their exports before
// and besides the framework's own scheme.
#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Web/WebNativeCall.h"
#include "Win/ComObject.h"
#include <wrl/client.h>

namespace pluginhost {

template <typename T>
using ComRef = Microsoft::WRL::ComPtr<T>;

// The host's URL decoding: "%XX" bytes, "%uXXXX" code units, other characters as bytes; UTF-8.
std::wstring HostUrlDecode(const std::wstring& text);
// What the client sends as a header value: encodeURIComponent of the text's UTF-8 bytes.
std::wstring ClientEncoded(const std::wstring& text);
// How the host's Call writes one text argument.
std::wstring HostQuoted(const std::wstring& text);

// Runs methods on the thread that made it (the test's main thread): from other threads through a
// sent message to its hidden window, so the caller waits.
class MainThreadHop {
 public:
  MainThreadHop();
  ~MainThreadHop();
  MainThreadHop(const MainThreadHop&) = delete;
  MainThreadHop& operator=(const MainThreadHop&) = delete;
  void Run(TWebMethod method);
  DWORD ThreadId() const { return thread_; }

 private:
  HWND window_ = nullptr;
  DWORD thread_;
};

class TestPostData;

class TestContext final : public win::ComObject<IWebContext> {
 public:
  TestContext(MainThreadHop* hop, HWND window);

  // Every Call as the script text the host would run, in order; Eval texts too.
  std::vector<std::wstring> Scripts();
  // The thread each of them was handed over on, in the same order.
  std::vector<DWORD> ScriptThreads();
  // The last file dialog asked for, and its callback.
  std::wstring dialogKind, dialogTitle, dialogDefault, dialogAcceptTypes;
  ComRef<IWebRunFileDialogCallback> dialogCallback;
  // Threads seen by Invoke: the caller's and the one the method ran on.
  DWORD invokeCaller = 0, invokeRanOn = 0;

  HRESULT STDMETHODCALLTYPE Implementor(void** Result) override;
  HRESULT STDMETHODCALLTYPE GetFrameID(std::int64_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetRootPath(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetSession(IWebSession** Result) override;
  HRESULT STDMETHODCALLTYPE GetCommonSession(IWebSession** Result) override;
  HRESULT STDMETHODCALLTYPE GetWindowHandle(std::uint32_t* Result) override;
  HRESULT STDMETHODCALLTYPE Invoke(TWebMethod AMethod, WebBool InMainThread) override;
  HRESULT STDMETHODCALLTYPE CrackUrl(BSTR AUrl, TURLParts* AURLParts, WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE URLEncode(BSTR ASrc, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE URLDecode(BSTR ASrc, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE Eval(BSTR Code) override;
  HRESULT STDMETHODCALLTYPE Call(BSTR Method, const TWebVarRec* Args,
                                 std::int32_t ArgsHigh) override;
  HRESULT STDMETHODCALLTYPE ProcessMessage() override;
  HRESULT STDMETHODCALLTYPE OpenWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                       std::uint32_t Styles) override;
  HRESULT STDMETHODCALLTYPE OpenModalWindow(BSTR Url, std::int32_t W, std::int32_t H,
                                            std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE OpenFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                           IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE OpenMultiFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                                IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE SaveFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                           IWebRunFileDialogCallback* Callback) override;
  HRESULT STDMETHODCALLTYPE OpenFolderDialog(BSTR Title, BSTR DefaultDir,
                                             IWebRunFileDialogCallback* Callback) override;

 private:
  HRESULT Dialog(const wchar_t* kind, BSTR title, BSTR defaultName, BSTR acceptTypes,
                 IWebRunFileDialogCallback* callback);
  void AddScript(const std::wstring& script);
  MainThreadHop* hop_;
  HWND window_;
  std::mutex mutex_;
  std::vector<std::wstring> scripts_;
  std::vector<DWORD> scriptThreads_;
};

class TestRequest final : public win::ComObject<IWebRequest> {
 public:
  TestRequest(std::wstring url, std::wstring method, std::wstring subPath,
              std::vector<std::pair<std::wstring, std::wstring>> headers);
  void Invalidate() { valid_ = false; }

  HRESULT STDMETHODCALLTYPE Implementor(void** Result) override;
  HRESULT STDMETHODCALLTYPE GetUrl(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetURLParts(TURLParts* Result) override;
  HRESULT STDMETHODCALLTYPE GetContentType(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParam(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParamStr(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetParamMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE GetMethod(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetSubPath(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) override;
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE SetUrl(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetURLParts(const TURLParts* Value) override;
  HRESULT STDMETHODCALLTYPE SetParamStr(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetMethod(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetSubPath(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE RelativeUrl(BSTR AUrl, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE New(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                IWebRequest** Result) override;
  HRESULT STDMETHODCALLTYPE Request(IWebRequest* ARequest, IWebResponse** Result) override;
  HRESULT STDMETHODCALLTYPE RequestUrl(BSTR AMethod, BSTR AUrl, const BSTR* AHeaders,
                                       std::int32_t AHeadersHigh, WebBool ARelativeUrl,
                                       IWebResponse** Result) override;
  HRESULT STDMETHODCALLTYPE IsValid(WebBool* Result) override;

 private:
  bool valid_ = true;
  std::wstring url_, method_, subPath_;
  std::vector<std::pair<std::wstring, std::wstring>> headers_;
};

class TestResponse final : public win::ComObject<IWebResponse> {
 public:
  TestResponse();
  int status = 0;
  std::wstring statusText, mimeType;
  std::string BodyBytes();

  HRESULT STDMETHODCALLTYPE Implementor(void** Result) override;
  HRESULT STDMETHODCALLTYPE GetRedirectUrl(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetStatus(std::int32_t* Result) override;
  HRESULT STDMETHODCALLTYPE GetStatusText(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetMimeType(BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeader(BSTR Name, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE GetHeaderMap(IWebStringMap** Result) override;
  HRESULT STDMETHODCALLTYPE GetBody(IWebPostData** Result) override;
  HRESULT STDMETHODCALLTYPE SetRedirectUrl(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetStatus(std::int32_t Value) override;
  HRESULT STDMETHODCALLTYPE SetStatusText(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE SetMimeType(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Assign(IWebResponse* AResponse) override;
  HRESULT STDMETHODCALLTYPE IsOK(WebBool* Result) override;
  HRESULT STDMETHODCALLTYPE OK(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE Error(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE BadRequest(BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE RedirectTo(BSTR Url, std::int32_t Status) override;
  HRESULT STDMETHODCALLTYPE Update(std::int32_t Status, BSTR StatusText) override;
  HRESULT STDMETHODCALLTYPE UpdateFmt(std::int32_t Status, BSTR StatusText, const TWebVarRec* Args,
                                      std::int32_t ArgsHigh) override;

 private:
  ComRef<TestPostData> body_;
};

// A plug-in's entry points (from a loaded module or linked into the test).
struct PluginExports {
  TNativeLoadResource load = nullptr;
  TNativeResourceRequire require = nullptr;
};
PluginExports ExportsOf(HMODULE module);

// What one request came back with.
struct Answer {
  WebBool result = 0;
  WebBool freeModule = 1;
  int status = 0;
  std::wstring statusText, mimeType;
  std::string body;
  DWORD ioThread = 0;
};

// Serves one request through the entry points on an I/O thread of its own, while this (main)
// thread handles the hand-offs; then invalidates the request like the host. "nrequire" (any
// case) goes to the require entry point. A hang ends after 15 s as a failed answer (status -1).
Answer Serve(const PluginExports& exports, TestContext* context, const std::wstring& method,
             const std::wstring& subPath,
             std::vector<std::pair<std::wstring, std::wstring>> headers = {},
             const std::wstring& url = L"native://public//Nimbrel.dll/methods");

// Serves one request on the calling thread (an I/O thread of a scheme); the hand-offs go to the
// thread of the context's MainThreadHop, which must be handling messages meanwhile.
Answer ServeHere(const PluginExports& exports, TestContext* context, TestRequest* request);

// Pumps this thread's messages until done() or a 60 s guard.
bool PumpUntil(const std::function<bool()>& done);

}  // namespace pluginhost
