// A plug-in module for the tests of the `native` scheme, built apart from the host like a real
// plug-in: it meets the host only through the interface set. The request method (any case)
// selects what it does; see the cases below.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Web/WebNativeCall.h"
#include "Win/ComObject.h"

namespace {

DWORD gLoadThread = 0;  // the thread that loaded the module
int gCalls = 0;         // requests served since the module was loaded
int gLoops = 0;         // redirect loop requests

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = wchar_t(towlower(c));
  return s;
}

// Turns a failed host call into an exception of this module (it never leaves the module).
void Check(HRESULT hr) {
  if (FAILED(hr)) throw std::runtime_error("host:" + std::to_string(hr));
}

std::wstring Text(IWebRequest* r, HRESULT (STDMETHODCALLTYPE IWebRequest::*get)(BSTR*)) {
  web::Bstr b;
  Check((r->*get)(b.put()));
  return b.str();
}

std::wstring Header(IWebRequest* r, const wchar_t* name) {
  web::Bstr n{std::wstring(name)}, v;
  Check(r->GetHeader(n.get(), v.put()));
  return v.str();
}

void Answer(IWebResponse* response, const std::wstring& text) {
  IWebPostData* body = nullptr;
  Check(response->GetBody(&body));
  web::Bstr t(text);
  body->SetS(t.get());
  body->Release();
  web::Bstr ok;
  response->OK(ok.get());
}

// A piece of script handed to IWebContext::Call.
class Script : public win::ComObject<IWebScript> {
 public:
  explicit Script(std::wstring text) : text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE GetText(BSTR* result) override {
    return web::StoreText(result, text_.data(), text_.size());
  }

 private:
  std::wstring text_;
};

// Hands the chosen paths back to the page.
class DialogCallback : public win::ComObject<IWebRunFileDialogCallback> {
 public:
  explicit DialogCallback(IWebContext* context) : context_(context) { context_->AddRef(); }
  ~DialogCallback() override { context_->Release(); }
  HRESULT STDMETHODCALLTYPE OnFileDialogDismissed(BSTR paths) override {
    TWebVarRec arg{};
    arg.VType = vtWideString;
    arg.VWideString = paths;
    web::Bstr name(L"onFiles");
    return context_->Call(name.get(), &arg, 0);
  }

 private:
  IWebContext* context_;
};

// What a handler handed to the main thread needs.
struct Job {
  IWebContext* context;
  IWebRequest* request;
  IWebResponse* response;
  DWORD thread = 0;
};

void STDMETHODCALLTYPE RunEcho(void* data) {
  auto* job = static_cast<Job*>(data);
  job->thread = GetCurrentThreadId();
  Answer(job->response, Header(job->request, L"text"));
}

// An access violation, which no C++ catch sees: the host's guard must stop it.
void WriteToNowhere() {
  volatile std::uintptr_t zero = 0;  // read at run time: the compiler cannot drop the write
  *reinterpret_cast<volatile int*>(zero) = 1;
}

// Calls a slot raw through the vtable.
template <typename... A>
HRESULT RawCall(void* object, int slot, A... args) {
  using Fn = HRESULT(STDMETHODCALLTYPE*)(void*, A...);
  return reinterpret_cast<Fn>((*reinterpret_cast<void***>(object))[slot])(object, args...);
}

// Raw slot calls on the host's objects agree with the C++ calls; answers the mismatches.
std::wstring CheckHostSlots(IWebContext* c, IWebRequest* q, IWebResponse* r) {
  std::wstring bad;
  auto expect = [&](bool same, const wchar_t* what) {
    if (!same) bad += std::wstring(what) + L" ";
  };
  std::int64_t frame1 = 0, frame2 = -1;
  c->GetFrameID(&frame1);
  RawCall(c, 4, &frame2);
  expect(frame1 == frame2, L"GetFrameID");
  web::Bstr sub1, sub2;
  q->GetSubPath(sub1.put());
  RawCall(q, 11, sub2.put());
  expect(sub1.str() == sub2.str() && sub1.str() == L"methods", L"GetSubPath");
  WebBool valid = 0;
  RawCall(q, 24, &valid);
  expect(valid != 0, L"IsValid");
  IWebPostData* body = nullptr;
  RawCall(r, 10, &body);
  expect(body != nullptr, L"GetBody");
  if (body) {
    RawCall(body, 13, 2.5);  // SetD
    double d = 0;
    body->GetD(&d);
    double d2 = 0;
    RawCall(body, 7, &d2);
    expect(d == 2.5 && d2 == 2.5, L"SetD/GetD");
    std::uint32_t size = 0;
    RawCall(body, 4, &size);
    expect(size == 3, L"GetSize");
    body->Release();
  }
  web::Bstr mime;
  RawCall(r, 7, mime.put());
  expect(mime.str() == L"application/float", L"GetMimeType");
  RawCall(r, 12, std::int32_t(204));  // SetStatus
  WebBool ok = 0;
  RawCall(r, 16, &ok);
  expect(ok != 0, L"IsOK");
  web::Bstr encoded, src(std::wstring(L"a b\x4E2D"));
  RawCall(c, 11, src.get(), encoded.put());
  expect(encoded.str() == L"a b%E4%B8%AD", L"URLEncode");
  TURLParts parts{};
  WebBool cracked = 0;
  web::Bstr url(std::wstring(L"native://public//x.dll/m?q=1"));
  RawCall(c, 10, url.get(), &parts, &cracked);
  expect(cracked && web::TextOf(parts.Host) == L"public" && web::TextOf(parts.Query) == L"q=1",
         L"CrackUrl");
  web::FreeURLParts(&parts);
  IUnknown* other = nullptr;
  expect(
      c->QueryInterface(__uuidof(IWebSession), reinterpret_cast<void**>(&other)) == E_NOINTERFACE,
      L"QueryInterface(IWebSession)");
  if (SUCCEEDED(c->QueryInterface(__uuidof(IWebBase), reinterpret_cast<void**>(&other))))
    other->Release();
  else
    expect(false, L"QueryInterface(IWebBase)");
  return bad.empty() ? L"slots agree" : bad;
}

WebBool Serve(IWebContext* context, IWebRequest* request, IWebResponse* response,
              WebBool* freeModule) {
  ++gCalls;
  const std::wstring method = Lower(Text(request, &IWebRequest::GetMethod));
  const std::wstring sub = Text(request, &IWebRequest::GetSubPath);
  if (sub == L"data.txt") {
    Answer(response, L"nested data");
    return 1;
  }
  if (sub == L"loop") {  // redirects to itself for ever
    ++gLoops;
    web::Bstr self(Text(request, &IWebRequest::GetUrl));
    response->RedirectTo(self.get(), 302);
    return 1;
  }
  if (method == L"echo" || method == L"threads") {
    Job job{context, request, response};
    Check(context->Invoke(TWebMethod{&RunEcho, &job}, 1));
    if (method == L"threads") {
      wchar_t text[96];
      std::swprintf(text, 96, L"load=%lu entry=%lu invoked=%lu", gLoadThread, GetCurrentThreadId(),
                    job.thread);
      Answer(response, text);
    }
    *freeModule = 0;
    return 1;
  }
  if (method == L"stay" || method == L"free") {
    if (method == L"stay") *freeModule = 0;
    Answer(response, L"count=" + std::to_wstring(gCalls));
    return 1;
  }
  if (method == L"keep") {  // keeps context and request; the module is unloaded afterwards
    context->AddRef();
    request->AddRef();
    Answer(response, std::to_wstring(reinterpret_cast<std::uintptr_t>(context)) + L"," +
                         std::to_wstring(reinterpret_cast<std::uintptr_t>(request)));
    return 1;
  }
  if (method == L"false") return 0;
  if (method == L"status") {
    web::Bstr text(L"teapot");
    response->Update(418, text.get());
    return 0;
  }
  if (method == L"throw") throw std::runtime_error("boom");
  if (method == L"fault") WriteToNowhere();
  if (method == L"call") {
    web::Bstr text(std::wstring(L"he said \"it's\"\\ C:\\dir\\a.txt\r\nline2\t\x2028 </script>"));
    std::int64_t big = 1LL << 40;
    Script* script = new Script(L"{x:1}");
    TWebVarRec args[4] = {};
    args[0].VType = vtWideString;
    args[0].VWideString = text.get();
    args[1].VType = vtInt64;
    args[1].VInt64 = &big;
    args[2].VType = vtBoolean;
    args[2].VBoolean = 1;
    args[3].VType = vtInterface;
    args[3].VInterface = script;
    web::Bstr name(L"onNative"), missing(L"notDefinedAnywhere");
    Check(context->Call(name.get(), args, 3));
    Check(context->Call(missing.get(), args, 0));
    script->Release();
    Answer(response, L"called");
    *freeModule = 0;
    return 1;
  }
  if (method == L"dialog") {
    DialogCallback* callback = new DialogCallback(context);
    web::Bstr title(L"Pick"), name(L"a.txt"), types(L".txt;.csv");
    Check(context->OpenMultiFileDialog(title.get(), name.get(), types.get(), callback));
    callback->Release();
    Answer(response, L"dialog");
    *freeModule = 0;
    return 1;
  }
  if (method == L"nested") {
    web::Bstr get(L"GET"), target(std::wstring(sub == L"loop-start" ? L"loop" : L"data.txt"));
    IWebResponse* nested = nullptr;
    const HRESULT hr = request->RequestUrl(get.get(), target.get(), nullptr, -1, 1, &nested);
    if (FAILED(hr)) {
      Answer(response, L"failed:" + web::TakeErrorText(hr) + L" loops=" + std::to_wstring(gLoops));
    } else {
      IWebPostData* body = nullptr;
      nested->GetBody(&body);
      web::Bstr text;
      body->GetS(text.put());
      std::int32_t status = 0;
      nested->GetStatus(&status);
      body->Release();
      nested->Release();
      Answer(response, std::to_wstring(status) + L":" + text.str());
    }
    *freeModule = 0;
    return 1;
  }
  if (method == L"session") {
    IWebSession* own = nullptr;
    IWebSession* common = nullptr;
    Check(context->GetSession(&own));
    Check(context->GetCommonSession(&common));
    web::Bstr key(L"k"), value(L"v%20x"), got;
    own->Append(key.get(), value.get());
    own->GetEnumerate(key.get(), got.put());
    std::int32_t n = 0;
    common->GetLength(&n);
    own->Release();
    common->Release();
    Answer(response, got.str() + L"|" + std::to_wstring(n));
    *freeModule = 0;
    return 1;
  }
  if (method == L"abi") {
    Answer(response, CheckHostSlots(context, request, response));
    *freeModule = 0;
    return 1;
  }
  web::Bstr format(L"unknown method %s");
  web::Bstr m(method);
  TWebVarRec arg{};
  arg.VType = vtWideString;
  arg.VWideString = m.get();
  response->UpdateFmt(404, format.get(), &arg, 0);
  return 0;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gLoadThread = GetCurrentThreadId();
  return TRUE;
}

// "throw" lets a C++ exception escape on purpose, "fault" makes an access violation: the host
// must survive a plug-in that breaks the rule that nothing crosses the boundary.
WebBool __stdcall NativeLoadResource(IWebContext* context, IWebRequest* request,
                                     IWebResponse* response, WebBool* freeModule) {
  return Serve(context, request, response, freeModule);
}

// The sub-path "fault" faults.
WebBool __stdcall NativeResourceRequire(IWebContext*, IWebRequest* request,
                                        IWebResponse* response) {
  if (Text(request, &IWebRequest::GetSubPath) == L"fault") WriteToNowhere();
  Answer(response, L"window.required = 1;");
  web::Bstr mime(L"application/javascript");
  response->SetMimeType(mime.get());
  return 1;
}

}  // extern "C"
