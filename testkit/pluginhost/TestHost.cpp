/*
 * Plays the host for a plug-in under test and records what the plug-in does. Serve builds a
 * request and starts an I/O thread, where ServeHere passes the request, a fresh response and the
 * caller's context to an entry point, then copies the response into an Answer. Meanwhile the
 * calling thread pumps messages, because TestContext::Invoke may send work back through
 * MainThreadHop; the calling thread must therefore be the one that made the hop. Scripts and
 * dialog requests stay in the context, which can serve several requests.
 */
#include "TestHost.h"

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <thread>

#include "Text/Utf.h"
#include "Win/MessagePump.h"

namespace pluginhost {
namespace {

// Private message of the hop window: wParam points to the TWebMethod to run, lParam is unused.
constexpr UINT kWmRun = WM_APP + 25;

HRESULT NotHere() { return web::ReportError(L"not offered by the test host"); }

HRESULT Store(BSTR* out, const std::wstring& text) {
  return web::StoreText(out, text.data(), text.size());
}

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  return text::WideEqualsNoCase(a, b);
}

// Runs on the thread that made the window. The method in wParam lies on the sender's stack, which
// works only because SendMessageW keeps the sender waiting until this returns; a posted message
// would leave a dangling pointer.
LRESULT CALLBACK HopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kWmRun) {
    auto* method = reinterpret_cast<TWebMethod*>(wParam);
    method->Code(method->Data);
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The body keeps nothing but bytes: typed setters write text and typed getters parse it, so a
// value set as one type can be read as another. SetI(42) stores "42", which GetS, GetI and GetD
// can all read.
class TestPostData final : public win::ComObject<IWebPostData> {
 public:
  // Told the MIME type after a typed setter has stored its text; may be left empty. TestResponse
  // uses it to keep its own mimeType in step.
  std::function<void(const std::wstring&)> onMime;
  std::string bytes;

  // Hands out the object's own address without adding a reference.
  HRESULT STDMETHODCALLTYPE Implementor(void** Result) override {
    *Result = this;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetSize(std::uint32_t* Result) override {
    *Result = std::uint32_t(bytes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetS(BSTR* Result) override {
    return Store(Result, text::Utf8ToWide(bytes));
  }
  // Only the exact text "true" counts, which is what SetB writes; "TRUE" or "1" reads as false.
  HRESULT STDMETHODCALLTYPE GetB(WebBool* Result) override {
    *Result = bytes == "true" ? 1 : 0;
    return S_OK;
  }
  // atof here and atoi in GetI take a leading number and give 0 for an empty or non-numeric body,
  // with no error.
  HRESULT STDMETHODCALLTYPE GetD(double* Result) override {
    *Result = std::atof(bytes.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetI(std::int32_t* Result) override {
    *Result = std::atoi(bytes.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDT(double* Result) override {
    *Result = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetJSON(BSTR* Result) override { return GetS(Result); }
  HRESULT STDMETHODCALLTYPE SetS(BSTR Value) override {
    return Set(text::WideToUtf8(web::TextOf(Value)), L"text/plain");
  }
  HRESULT STDMETHODCALLTYPE SetB(WebBool Value) override {
    return Set(Value ? "true" : "false", L"application/boolean");
  }
  HRESULT STDMETHODCALLTYPE SetD(double Value) override {
    char buf[64];
    // Fifteen significant digits keep short decimals short: 0.1 becomes "0.1", while a third is
    // cut to 0.333333333333333.
    std::snprintf(buf, sizeof buf, "%.15g", Value);
    return Set(buf, L"application/float");
  }
  HRESULT STDMETHODCALLTYPE SetI(std::int32_t Value) override {
    return Set(std::to_string(Value), L"application/integer");
  }
  // Value is an OLE date, days since 30 December 1899 with the time as the fraction: 1.5 is stored
  // as "1899/12/31 12:00:00".
  HRESULT STDMETHODCALLTYPE SetDT(double Value) override {
    SYSTEMTIME t{};
    ::VariantTimeToSystemTime(Value, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u/%02u/%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return Set(buf, L"application/datetime");
  }
  HRESULT STDMETHODCALLTYPE SetJSON(BSTR Value) override {
    return Set(text::WideToUtf8(web::TextOf(Value)), L"application/json");
  }
  HRESULT STDMETHODCALLTYPE Clear() override {
    bytes.clear();
    return S_OK;
  }
  // Raw bytes carry no type of their own, so onMime is not called and the MIME type stays as it
  // was.
  HRESULT STDMETHODCALLTYPE SetBytes(std::uint32_t Size, const void* Bytes) override {
    bytes.assign(static_cast<const char*>(Bytes), Size);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetBytesFromFile(BSTR) override { return NotHere(); }
  // Copies from the start each time, there being no read position. Result is the smaller of Size
  // and the body length: asking for 10 bytes of a 4-byte body gives 4.
  HRESULT STDMETHODCALLTYPE GetBytes(std::uint32_t Size, void* Bytes,
                                     std::uint32_t* Result) override {
    const std::uint32_t n = std::min<std::uint32_t>(Size, std::uint32_t(bytes.size()));
    std::memcpy(Bytes, bytes.data(), n);
    *Result = n;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SaveBtyesToFile(BSTR) override { return NotHere(); }

 private:
  HRESULT Set(std::string value, const wchar_t* mime) {
    bytes = std::move(value);
    if (onMime) onMime(mime);
    return S_OK;
  }
};

// Collects plain characters and %XX values as bytes and converts them together, because one UTF-8
// character may span several escapes: "%C3%A9" gives two bytes and then the single letter U+00E9.
std::wstring HostUrlDecode(const std::wstring& t) {
  std::string bytes;
  std::wstring out;
  auto flush = [&] {
    out += text::Utf8ToWide(bytes);
    bytes.clear();
  };
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    if (t[i] != L'%') {
      bytes += char(t[i]);
    } else if (i + 5 < n && (t[i + 1] == L'u' || t[i + 1] == L'U')) {
      // Bytes gathered so far must come out before the code unit, or the text would change order.
      flush();
      out += wchar_t(std::wcstoul(t.substr(i + 2, 4).c_str(), nullptr, 16));
      // Five here plus the loop's own step pass all six characters: "%u20AC" becomes the one unit
      // 0x20AC.
      i += 5;
    } else if (i + 2 < n) {
      const int hi = text::HexDigitValue(t[i + 1]), lo = text::HexDigitValue(t[i + 2]);
      if (hi >= 0 && lo >= 0) bytes += char(hi * 16 + lo);
      i += 2;
    } else {
      // Decoding ends here, so "ab%4" gives "ab".
      break;  // "%" without two characters after it
    }
  }
  flush();
  return out;
}

// Works on UTF-8 bytes, not on characters, so a non-ASCII letter becomes several escapes: "a", a
// space and U+00E9 give "a%20%C3%A9". HostUrlDecode turns that back.
std::wstring ClientEncoded(const std::wstring& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring out;
  // As unsigned char, bytes from 0x80 up stay positive, so c >> 4 is an index from 0 to 15.
  for (unsigned char c : text::WideToUtf8(text)) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::strchr("-_.!~*'()", c)) {
      out += wchar_t(c);
    } else {
      out += L'%';
      out += wchar_t(kHex[c >> 4]);
      out += wchar_t(kHex[c & 15]);
    }
  }
  return out;
}

// Wraps the text in single quotes and escapes quotes, tabs and CR LF pairs; other characters pass
// unchanged. The text it's followed by CR LF becomes 'it\'s\n', with one \n escape for the pair.
std::wstring HostQuoted(const std::wstring& text) {
  std::wstring q = L"'";
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\'') {
      q += L"\\'";
    } else if (c == L'\t') {
      q += L"\\t";
    } else if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
      q += L"\\n";
      // Steps over the LF, which the escape already covers.
      ++i;
    } else {
      q += c;
    }
  }
  return q + L"'";
}

// Must run on the thread that is to execute the methods, since a window's messages go to its
// creating thread. Hops share one class name: while the class is registered, a further
// registration fails and the existing class serves.
MainThreadHop::MainThreadHop() : thread_(::GetCurrentThreadId()) {
  static const wchar_t kClass[] = L"NimbrelTestHop";
  WNDCLASSW wc{};
  wc.lpfnWndProc = &HopProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  ::RegisterClassW(&wc);
  window_ = ::CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance,
                              nullptr);
}

// Has to run on the constructing thread too, as DestroyWindow does not work on another thread's
// window.
MainThreadHop::~MainThreadHop() { ::DestroyWindow(window_); }

// On the hop's own thread the method is called directly. From any other thread the call blocks
// until HopProc has run it, so the hop's thread must be retrieving messages or the caller hangs.
void MainThreadHop::Run(TWebMethod method) {
  if (::GetCurrentThreadId() == thread_) {
    method.Code(method.Data);
  } else {
    ::SendMessageW(window_, kWmRun, reinterpret_cast<WPARAM>(&method), 0);
  }
}

// ---- context

TestContext::TestContext(MainThreadHop* hop, HWND window) : hop_(hop), window_(window) {}

// Returns a copy made under the lock, because an I/O thread may be adding a script meanwhile.
std::vector<std::wstring> TestContext::Scripts() {
  std::lock_guard lock(mutex_);
  return scripts_;
}

std::vector<DWORD> TestContext::ScriptThreads() {
  std::lock_guard lock(mutex_);
  return scriptThreads_;
}

// Pushes to both lists under one lock, so entry i of one belongs to entry i of the other. The
// recorded thread is the one that called Eval or Call, which need not be the main thread.
void TestContext::AddScript(const std::wstring& script) {
  std::lock_guard lock(mutex_);
  scripts_.push_back(script);
  scriptThreads_.push_back(::GetCurrentThreadId());
}

HRESULT TestContext::Implementor(void** Result) {
  *Result = this;
  return S_OK;
}
HRESULT TestContext::GetFrameID(std::int64_t* Result) {
  *Result = 1;
  return S_OK;
}
HRESULT TestContext::GetRootPath(BSTR* Result) { return Store(Result, L""); }
HRESULT TestContext::GetSession(IWebSession**) { return NotHere(); }
HRESULT TestContext::GetCommonSession(IWebSession**) { return NotHere(); }
// Window handles have 32 significant bits even on 64-bit Windows, so the narrowing keeps the
// handle intact.
HRESULT TestContext::GetWindowHandle(std::uint32_t* Result) {
  *Result = std::uint32_t(reinterpret_cast<UINT_PTR>(window_));
  return S_OK;
}
namespace {
// Pairs the plug-in's method with the context, so that RunRecorded can note the thread before it
// runs the method.
struct RecordedMethod {
  TestContext* context;
  TWebMethod method;
};
void STDMETHODCALLTYPE RunRecorded(void* data) {
  auto* recorded = static_cast<RecordedMethod*>(data);
  recorded->context->invokeRanOn = ::GetCurrentThreadId();
  recorded->method.Code(recorded->method.Data);
}
}  // namespace

// Wraps the method in a record on this stack and waits for it on either path, so the record is
// still there when RunRecorded uses it. For a call from an I/O thread with InMainThread set,
// invokeCaller holds the I/O thread and invokeRanOn the hop's thread; without it both hold the
// caller's.
HRESULT TestContext::Invoke(TWebMethod AMethod, WebBool InMainThread) {
  invokeCaller = ::GetCurrentThreadId();
  RecordedMethod recorded{this, AMethod};
  const TWebMethod run{&RunRecorded, &recorded};
  if (InMainThread) {
    hop_->Run(run);
  } else {
    run.Code(run.Data);
  }
  return S_OK;
}
HRESULT TestContext::CrackUrl(BSTR, TURLParts*, WebBool*) { return NotHere(); }
HRESULT TestContext::URLEncode(BSTR, BSTR*) { return NotHere(); }
HRESULT TestContext::URLDecode(BSTR ASrc, BSTR* Result) {
  return Store(Result, HostUrlDecode(web::TextOf(ASrc)));
}
HRESULT TestContext::Eval(BSTR Code) {
  AddScript(web::TextOf(Code));
  return S_OK;
}
// ArgsHigh is the index of the last argument, so -1 means none. Method show with 3, true and the
// text it's gives: if (window["show"]) show(3,true,'it\'s'); An unsupported argument returns
// before AddScript, so no partial script is recorded.
HRESULT TestContext::Call(BSTR Method, const TWebVarRec* Args, std::int32_t ArgsHigh) {
  const std::wstring name = web::TextOf(Method);
  std::wstring script = L"if (window[\"" + name + L"\"]) " + name + L"(";
  for (std::int32_t i = 0; i <= ArgsHigh; ++i) {
    const TWebVarRec& a = Args[i];
    if (i > 0) script += L",";
    switch (a.VType) {
      case vtInteger: script += std::to_wstring(a.VInteger); break;
      case vtBoolean: script += a.VBoolean ? L"true" : L"false"; break;
      case vtWideString: script += HostQuoted(web::TextOf(a.VWideString)); break;
      // A script piece goes in unquoted, as code rather than text; a null pointer or an object
      // without IWebScript is refused.
      case vtInterface: {
        ComRef<IWebScript> piece;
        if (!a.VInterface ||
            FAILED(a.VInterface->QueryInterface(__uuidof(IWebScript),
                                                reinterpret_cast<void**>(piece.GetAddressOf())))) {
          return web::ReportError((L"not support interface: " + std::to_wstring(a.VType)).c_str());
        }
        web::Bstr text;
        piece->GetText(text.put());
        script += text.str();
        break;
      }
      default: return web::ReportError((L"not support type: " + std::to_wstring(a.VType)).c_str());
    }
  }
  script += L");";
  AddScript(script);
  return S_OK;
}
HRESULT TestContext::ProcessMessage() { return S_OK; }
HRESULT TestContext::OpenWindow(BSTR, std::int32_t, std::int32_t, std::uint32_t) { return S_OK; }
HRESULT TestContext::OpenModalWindow(BSTR, std::int32_t, std::int32_t, std::int32_t* Result) {
  *Result = -1;
  return S_OK;
}
// Records the request and shows nothing. The ComRef holds a reference to the callback, so it can
// still be called after the plug-in's own call has returned. A later dialog replaces the values; a
// missing callback is refused before any of them change.
HRESULT TestContext::Dialog(const wchar_t* kind, BSTR title, BSTR defaultName, BSTR acceptTypes,
                            IWebRunFileDialogCallback* callback) {
  if (!callback) return web::ReportError(L"Assertion failed: callback");
  dialogKind = kind;
  dialogTitle = web::TextOf(title);
  dialogDefault = web::TextOf(defaultName);
  dialogAcceptTypes = web::TextOf(acceptTypes);
  dialogCallback = callback;
  return S_OK;
}
HRESULT TestContext::OpenFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                    IWebRunFileDialogCallback* Callback) {
  return Dialog(L"open", Title, DefaultFileName, AcceptTypes, Callback);
}
HRESULT TestContext::OpenMultiFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                         IWebRunFileDialogCallback* Callback) {
  return Dialog(L"openm", Title, DefaultFileName, AcceptTypes, Callback);
}
HRESULT TestContext::SaveFileDialog(BSTR Title, BSTR DefaultFileName, BSTR AcceptTypes,
                                    IWebRunFileDialogCallback* Callback) {
  return Dialog(L"save", Title, DefaultFileName, AcceptTypes, Callback);
}
HRESULT TestContext::OpenFolderDialog(BSTR, BSTR, IWebRunFileDialogCallback*) {
  // Only the kind is set; the other dialog fields keep what an earlier dialog left in them.
  dialogKind = L"openfolder";  // the host does nothing: its callback is never called
  return S_OK;
}

// ---- request

TestRequest::TestRequest(std::wstring url, std::wstring method, std::wstring subPath,
                         std::vector<std::pair<std::wstring, std::wstring>> headers)
    : url_(std::move(url)),
      method_(std::move(method)),
      subPath_(std::move(subPath)),
      headers_(std::move(headers)) {}

HRESULT TestRequest::Implementor(void** Result) {
  *Result = this;
  return S_OK;
}
// URL, method and headers can be read only until ServeHere invalidates the request, which exposes
// a plug-in that goes on using them after its entry point has returned.
HRESULT TestRequest::GetUrl(BSTR* Result) {
  if (!valid_) return web::ReportError(L"request is invalid!");
  return Store(Result, url_);
}
HRESULT TestRequest::GetURLParts(TURLParts*) { return NotHere(); }
// Goes through GetHeader, so the validity check and the decoding apply here as well.
HRESULT TestRequest::GetContentType(BSTR* Result) {
  web::Bstr name(L"Content-Type");
  return GetHeader(name.get(), Result);
}
HRESULT TestRequest::GetParam(BSTR, BSTR*) { return NotHere(); }
HRESULT TestRequest::GetParamStr(BSTR* Result) { return Store(Result, L""); }
HRESULT TestRequest::GetParamMap(IWebStringMap**) { return NotHere(); }
HRESULT TestRequest::GetMethod(BSTR* Result) {
  if (!valid_) return web::ReportError(L"request is invalid!");
  return Store(Result, method_);
}
HRESULT TestRequest::GetSubPath(BSTR* Result) { return Store(Result, subPath_); }
HRESULT TestRequest::GetBody(IWebPostData**) { return NotHere(); }
// The first header whose name matches exactly, case included, wins. Its value is decoded, undoing
// ClientEncoded; an unknown name gives an empty text rather than an error.
HRESULT TestRequest::GetHeader(BSTR Name, BSTR* Result) {
  if (!valid_) return web::ReportError(L"request is invalid!");
  const std::wstring name = web::TextOf(Name);
  for (auto& [key, value] : headers_) {
    if (key == name) return Store(Result, HostUrlDecode(value));
  }
  return Store(Result, L"");
}
HRESULT TestRequest::GetHeaderMap(IWebStringMap**) { return NotHere(); }
HRESULT TestRequest::SetUrl(BSTR Value) {
  url_ = web::TextOf(Value);
  return S_OK;
}
HRESULT TestRequest::SetURLParts(const TURLParts*) { return NotHere(); }
HRESULT TestRequest::SetParamStr(BSTR) { return NotHere(); }
HRESULT TestRequest::SetMethod(BSTR Value) {
  method_ = web::TextOf(Value);
  return S_OK;
}
HRESULT TestRequest::SetSubPath(BSTR Value) {
  subPath_ = web::TextOf(Value);
  return S_OK;
}
HRESULT TestRequest::RelativeUrl(BSTR, BSTR*) { return NotHere(); }
HRESULT TestRequest::New(BSTR, BSTR, const BSTR*, std::int32_t, WebBool, IWebRequest**) {
  return NotHere();
}
HRESULT TestRequest::Request(IWebRequest*, IWebResponse**) { return NotHere(); }
HRESULT TestRequest::RequestUrl(BSTR, BSTR, const BSTR*, std::int32_t, WebBool, IWebResponse**) {
  return NotHere();
}
HRESULT TestRequest::IsValid(WebBool* Result) {
  *Result = valid_ ? 1 : 0;
  return S_OK;
}

// ---- response

TestResponse::TestResponse() {}

// If the body was never asked for, there is no body object and the result is an empty string.
std::string TestResponse::BodyBytes() { return body_ ? body_->bytes : std::string(); }

HRESULT TestResponse::Implementor(void** Result) {
  *Result = this;
  return S_OK;
}
HRESULT TestResponse::GetRedirectUrl(BSTR* Result) { return Store(Result, L""); }
HRESULT TestResponse::GetStatus(std::int32_t* Result) {
  *Result = status;
  return S_OK;
}
HRESULT TestResponse::GetStatusText(BSTR* Result) { return Store(Result, statusText); }
HRESULT TestResponse::GetMimeType(BSTR* Result) { return Store(Result, mimeType); }
HRESULT TestResponse::GetHeader(BSTR, BSTR* Result) { return Store(Result, L""); }
HRESULT TestResponse::GetHeaderMap(IWebStringMap**) { return NotHere(); }
// Creates the body on first use; later calls return the same object. AddRef gives the caller its
// own reference, while body_ keeps one so that BodyBytes can read the content afterwards.
HRESULT TestResponse::GetBody(IWebPostData** Result) {
  if (!body_) {
    body_ = win::MakeComObject<TestPostData>();
    // Typed setters on the body thus set the response's MIME type too, and the last of them or
    // SetMimeType to run wins.
    body_->onMime = [this](const std::wstring& mime) { mimeType = mime; };
  }
  *Result = body_.Get();
  body_->AddRef();
  return S_OK;
}
HRESULT TestResponse::SetRedirectUrl(BSTR) { return S_OK; }
HRESULT TestResponse::SetStatus(std::int32_t Value) {
  status = Value;
  return S_OK;
}
HRESULT TestResponse::SetStatusText(BSTR Value) {
  statusText = web::TextOf(Value);
  return S_OK;
}
HRESULT TestResponse::SetMimeType(BSTR Value) {
  mimeType = web::TextOf(Value);
  return S_OK;
}
HRESULT TestResponse::Assign(IWebResponse*) { return NotHere(); }
// Both bounds are included: 299 is OK, 300 is not, and neither is the initial 0.
HRESULT TestResponse::IsOK(WebBool* Result) {
  *Result = status >= 200 && status <= 299;
  return S_OK;
}
HRESULT TestResponse::OK(BSTR StatusText) {
  status = 200;
  statusText = web::TextOf(StatusText);
  if (statusText.empty()) statusText = L"OK";
  return S_OK;
}
// A given text goes after a fixed prefix, so "disk full" becomes "server error: disk full".
// BadRequest works alike with status 400.
HRESULT TestResponse::Error(BSTR StatusText) {
  status = 500;
  const std::wstring text = web::TextOf(StatusText);
  statusText = text.empty() ? L"server error!" : L"server error: " + text;
  return S_OK;
}
HRESULT TestResponse::BadRequest(BSTR StatusText) {
  status = 400;
  const std::wstring text = web::TextOf(StatusText);
  statusText = text.empty() ? L"bad request!" : L"bad request: " + text;
  return S_OK;
}
HRESULT TestResponse::RedirectTo(BSTR, std::int32_t) { return NotHere(); }
// Takes the text as it is, with no prefix and no default for an empty one, unlike OK, Error and
// BadRequest.
HRESULT TestResponse::Update(std::int32_t Status, BSTR StatusText) {
  status = Status;
  statusText = web::TextOf(StatusText);
  return S_OK;
}
HRESULT TestResponse::UpdateFmt(std::int32_t, BSTR, const TWebVarRec*, std::int32_t) {
  return NotHere();
}

// ---- serving

PluginExports ExportsOf(HMODULE module) {
  // A name the module does not export leaves a null pointer. ServeHere allows that for require
  // only, so a module has to export NativeLoadResource.
  PluginExports e;
  e.load = reinterpret_cast<TNativeLoadResource>(
      reinterpret_cast<void*>(::GetProcAddress(module, "NativeLoadResource")));
  e.require = reinterpret_cast<TNativeResourceRequire>(
      reinterpret_cast<void*>(::GetProcAddress(module, "NativeResourceRequire")));
  return e;
}

bool PumpUntil(const std::function<bool()>& done) {
  // Generous: on a loaded machine a Wine process can stall for seconds; a state that never comes
  // only makes a failing test slower.
  constexpr DWORD kLimitMs = 60000;
  return win::PumpUntil(done, kLimitMs);
}

// Stays on the calling thread throughout. The response is read once the entry point has returned,
// so what a plug-in writes to it later does not reach the Answer.
Answer ServeHere(const PluginExports& exports, TestContext* context, TestRequest* request) {
  auto response = win::MakeComObject<TestResponse>();
  Answer answer;
  answer.ioThread = ::GetCurrentThreadId();
  web::Bstr method;
  request->GetMethod(method.put());
  if (SameNoCase(method.str(), L"nrequire")) {
    // Without a require entry point the result is 0. This path leaves freeModule at its default of
    // 1.
    answer.result = exports.require ? exports.require(context, request, response.Get()) : 0;
  } else {
    answer.result = exports.load(context, request, response.Get(), &answer.freeModule);
  }
  request->Invalidate();
  answer.status = response->status;
  answer.statusText = response->statusText;
  answer.mimeType = response->mimeType;
  answer.body = response->BodyBytes();
  return answer;
}

Answer Serve(const PluginExports& exports, TestContext* context, const std::wstring& method,
             const std::wstring& subPath,
             std::vector<std::pair<std::wstring, std::wstring>> headers, const std::wstring& url) {
  auto request = win::MakeComObject<TestRequest>(url, method, subPath, std::move(headers));
  // Shared with the I/O thread, which may outlive a timed-out wait.
  auto answer = std::make_shared<Answer>();
  // Set after the answer is written, so seeing it true means the answer is complete.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The thread's lambda captures by value: this reference and the shared pointers keep context and
  // result alive even if Serve gives up waiting.
  ComRef<TestContext> keptContext(context);
  std::thread io([=] {
    *answer = ServeHere(exports, keptContext.Get(), request.Get());
    *done = true;
  });
  // Pumping comes before join: a plain join would block this thread while the plug-in waits for it
  // in SendMessageW, and neither could go on.
  if (!PumpUntil([&] { return done->load(); })) {
    io.detach();
    // After a timeout the shared answer is left unread, since the I/O thread may still be writing
    // it.
    Answer failed;
    failed.status = -1;
    return failed;
  }
  io.join();
  return *answer;
}

}  // namespace pluginhost
