// The host objects of the interface set, called through their interfaces as a plug-in calls
// them: string maps, bodies (typed values, file elements), responses, requests, the context's
// URL helpers, page-call texts and the hand-off to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "SchemeFixture.h"
#include "Win/BoundaryGuard.h"
#include "native/MainThreadWnd.h"
#include "native/WebCall.h"
#include "native/WebContext.h"
#include "native/WebRequest.h"
#include "native/WebResponse.h"
#include "support/TestSupport.h"

using native::ComPtr;
using testing_support::ScratchDir;
using web::Bstr;

namespace {

// The requests below are the engine's objects.
const bool kEngineLoaded = scheme_test::LoadEngineLibrary();

Bstr B(const std::wstring& s) { return Bstr(s); }

// Text result of an operation, or "error: <text>" when it failed.
template <typename I, typename Op, typename... A>
std::wstring Text(I* object, Op op, A... args) {
  Bstr out;
  const HRESULT hr = (object->*op)(args..., out.put());
  return FAILED(hr) ? L"error: " + web::TakeErrorText(hr) : out.str();
}

// The query is handed over apart from the URL, and the parameter getters answer from it, so a test
// can set parameters on a URL that holds none.
ComPtr<native::TWebRequest> RequestFor(const std::wstring& url, const std::wstring& query = L"",
                                       const CefRequest::HeaderMap& headers = {}) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  r->SetURL(url);
  r->SetMethod(L"GET");
  r->SetHeaderMap(headers);
  r->SetFlags(5);
  return win::MakeComObject<native::TWebRequest>(r, query, nullptr, nullptr);
}

// A plain DWORD is enough: the test expects the method to run on the main thread, which is also
// the one that reads the value.
DWORD gRecordedThread = 0;
void STDMETHODCALLTYPE RecordThread(void*) { gRecordedThread = GetCurrentThreadId(); }
void STDMETHODCALLTYPE Throw(void*) { throw std::runtime_error("handler failed"); }

// Zeroes the whole record, so a type whose value is not set afterwards carries null or 0. The
// vtPointer argument of the call-text test relies on this to come out as null.
TWebVarRec Var(std::uint8_t type) {
  TWebVarRec v{};
  v.VType = type;
  return v;
}

}  // namespace

TEST(WebObjects, StringMapsDecodeValuesOnceAndKeepKeys) {
  // The query makes four entries: the bare "flag" and the repeated "b" each count. GetParam
  // answers the first "b", whose %20 and %2B decode to give "x y+z", while GetParamStr returns the
  // query undecoded.
  auto request = RequestFor(L"native://public//P.dll/m", L"a=1&b=x%20y%2Bz&flag&b=second",
                            {{L"X-Name", L"a%20b"}, {L"Content-Type", L"text/plain"}});
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetHeader, B(L"X-Name").get()), L"a b");
  // Names are matched by exact case, and an absent name gives an empty text with a success code,
  // not an error.
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetHeader, B(L"x-name").get()), L"");
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetContentType), L"text/plain");
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetParam, B(L"b").get()), L"x y+z");
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetParamStr), L"a=1&b=x%20y%2Bz&flag&b=second");

  IWebStringMap* params = nullptr;
  ASSERT_EQ(request->GetParamMap(&params), S_OK);
  std::int32_t n = 0;
  params->GetLength(&n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Text(params, &IWebStringMap::GetKey, 2), L"flag");
  EXPECT_EQ(Text(params, &IWebStringMap::GetValue, 1), L"x y+z");
  // An index past the last entry is an error, unlike an unknown name. Only the prefix is compared,
  // so the wording may change freely.
  EXPECT_EQ(Text(params, &IWebStringMap::GetValue, 9).rfind(L"error: ", 0), 0u);
  Bstr key(std::wstring(L"k%20")), value(std::wstring(L"v%41"));
  params->Append(key.get(), value.get());
  EXPECT_EQ(Text(params, &IWebStringMap::GetKey, 4), L"k%20");  // keys as stored
  WebBool found = 0;
  params->Find(B(L"FLAG").get(), &found);
  EXPECT_EQ(found, 0);
  // A plain map is no session.
  IUnknown* session = nullptr;
  EXPECT_EQ(params->QueryInterface(__uuidof(IWebSession), reinterpret_cast<void**>(&session)),
            E_NOINTERFACE);
  // GetParamMap handed out a counted reference, which the caller has to give back.
  params->Release();
}

TEST(WebObjects, BodiesWriteTypedValuesAndReportTheirMimeType) {
  auto response = win::MakeComObject<native::TWebResponse>();
  IWebPostData* body = nullptr;
  ASSERT_EQ(response->GetBody(&body), S_OK);
  // Asks the response, not the body: a setter called on the body has to change the type that its
  // owner reports.
  auto mime = [&] { return Text(response.Get(), &IWebResponse::GetMimeType); };
  body->SetI(5);
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"5");
  EXPECT_EQ(mime(), L"application/integer");
  body->SetS(B(L"x").get());
  EXPECT_EQ(mime(), L"text/plain");
  body->SetB(1);
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"true");
  body->SetD(0.1);
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"0.1");
  EXPECT_EQ(mime(), L"application/float");
  // The whole part counts days from 30 December 1899, and the fraction is the time of day:
  // 0.5436342593 * 86400 is 46970 seconds, or 13:02:50.
  body->SetDT(45356.5436342593);  // 2024/03/05 13:02:50
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"2024/03/05 13:02:50");
  double dt = 0;
  body->GetDT(&dt);
  // A tolerance of 1e-6 day is about 0.09 seconds, so an answer that is off by one second fails.
  EXPECT_NEAR(dt, 45356.5436342593, 1e-6);
  body->SetJSON(B(L"{\"a\":\"\x4E2D\"}").get());
  EXPECT_EQ(mime(), L"application/json");
  std::uint32_t size = 0;
  body->GetSize(&size);
  // The text has 9 characters; 8 of them take one byte each and U+4E2D takes three, which makes
  // 11.
  EXPECT_EQ(size, 11u);  // UTF-8 bytes

  // One text with its expected readings as Boolean, integer and float. A text that does not parse
  // completely reads as 0, so "12abc" gives no 12 and "2.5" gives no integer 2. A nonzero integer
  // reads as true, and the hexadecimal form counts for the integer but not for the float.
  struct Read {
    const wchar_t* text;
    WebBool b;
    std::int32_t i;
    double d;
  } reads[] = {{L"True", 1, 0, 0}, {L"yes", 0, 0, 0},   {L"12abc", 0, 0, 0},
               {L"-7", 1, -7, -7}, {L"0x1F", 1, 31, 0}, {L"2.5", 0, 0, 2.5}};
  for (const Read& r : reads) {
    body->SetS(B(r.text).get());
    // No row expects 9, so a getter that leaves its output untouched is noticed.
    WebBool b = 9;
    std::int32_t i = 9;
    double d = 9;
    body->GetB(&b);
    body->GetI(&i);
    body->GetD(&d);
    EXPECT_EQ(b, r.b) << r.text;
    EXPECT_EQ(i, r.i) << r.text;
    EXPECT_EQ(d, r.d) << r.text;
  }
  body->Release();
}

// A file element serves the file's bytes: GetBytes continues where it stopped, whole-body reads
// always start at the first byte, and the file is held against writers.
TEST(WebObjects, FileElementsReadFromTheFile) {
  ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"post.bin", "0123456789"));
  CefRefPtr<CefRequest> r = CefRequest::Create();
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToFile(dir / L"post.bin");
  CefRefPtr<CefPostData> post = CefPostData::Create();
  post->AddElement(element);
  r->SetPostData(post);
  r->SetURL(L"native://public//P.dll/m");
  auto request = win::MakeComObject<native::TWebRequest>(r, L"", nullptr, nullptr);
  IWebPostData* body = nullptr;
  ASSERT_EQ(request->GetBody(&body), S_OK);
  char buf[8] = {};
  std::uint32_t got = 0;
  body->GetBytes(4, buf, &got);
  EXPECT_EQ(std::string(buf, got), "0123");
  body->GetBytes(4, buf, &got);
  EXPECT_EQ(std::string(buf, got), "4567");
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"0123456789");
  EXPECT_EQ(Text(body, &IWebPostData::GetS), L"0123456789");
  // Eight bytes are requested but only two are left after position 8: the two whole-body reads
  // above did not move the position, and the count reports the short read. The buffer gets no
  // terminator, hence the strings built from the count.
  body->GetBytes(8, buf, &got);
  EXPECT_EQ(std::string(buf, got), "89");
  EXPECT_FALSE(testing_support::WriteFileBytes(dir / L"post.bin", "changed"));
  // The folders "out" and "deep" do not exist yet, so saving has to create them. It also writes
  // all ten bytes although GetBytes has already reached the end.
  ASSERT_EQ(body->SaveBtyesToFile(B(dir / L"out\\deep\\copy.bin").get()), S_OK);
  EXPECT_EQ(testing_support::ReadFileBytes(dir / L"out\\deep\\copy.bin"), "0123456789");
  EXPECT_EQ(body->SetBytesFromFile(B(dir / L"none.bin").get()), WEB_E_FAILED);
  EXPECT_NE(web::TakeErrorText(WEB_E_FAILED).find(L"none.bin"), std::wstring::npos);
  // Clear lets go of the file while the body object is still referenced, so the write that failed
  // above succeeds before Release.
  body->Clear();
  EXPECT_TRUE(testing_support::WriteFileBytes(dir / L"post.bin", "released"));
  body->Release();
}

TEST(WebObjects, ResponsesAnswerAsTheirHelpersSay) {
  auto r = win::MakeComObject<native::TWebResponse>();
  // Joins code and text with a space, so a response without a status text gives the number and a
  // trailing space, as in "0 " for a new one.
  auto status = [&] {
    std::int32_t s = 0;
    r->GetStatus(&s);
    return std::to_wstring(s) + L" " + Text(r.Get(), &IWebResponse::GetStatusText);
  };
  EXPECT_EQ(status(), L"0 ");
  r->OK(nullptr);
  EXPECT_EQ(status(), L"200 OK");
  r->Error(B(L"disk full").get());
  EXPECT_EQ(status(), L"500 server error: disk full");
  // A null text selects the fixed wording with an exclamation mark; a given text follows a colon
  // instead.
  r->Error(nullptr);
  EXPECT_EQ(status(), L"500 server error!");
  r->BadRequest(nullptr);
  EXPECT_EQ(status(), L"400 bad request!");
  r->RedirectTo(B(L"native://x/y.html").get(), 302);
  EXPECT_EQ(status(), L"302 redirect");
  EXPECT_EQ(Text(r.Get(), &IWebResponse::GetRedirectUrl), L"native://x/y.html");
  for (auto [s, ok] :
       std::initializer_list<std::pair<int, int>>{{204, 1}, {0, 0}, {199, 0}, {300, 0}, {299, 1}}) {
    // The values on both sides of each limit fix the accepted range at 200 to 299. The 7 below is
    // neither answer, so it shows a call that wrote nothing.
    r->SetStatus(s);
    WebBool isOk = 7;
    r->IsOK(&isOk);
    EXPECT_EQ(isOk, ok) << s;
  }

  Bstr sub(std::wstring(L"methods")), method(std::wstring(L"CopyFile"));
  TWebVarRec args[3] = {Var(vtWideString), Var(vtWideString), Var(vtInteger)};
  // The records only hold the pointers, so both strings have to outlive the UpdateFmt calls.
  args[0].VWideString = sub.get();
  args[1].VWideString = method.get();
  args[2].VInteger = -12;
  // The last argument is the highest index, not the count: 2 stands for three records. Each %s or
  // %d takes the next record, and %% prints a percent sign without taking one.
  r->UpdateFmt(404, B(L"[%s] not found [%s] method! %d %%").get(), args, 2);
  EXPECT_EQ(status(), L"404 [methods] not found [CopyFile] method! -12 %");
  // The first record is a text, which %d refuses; the error quotes the format.
  HRESULT hr = r->UpdateFmt(404, B(L"%d").get(), args, 0);
  EXPECT_EQ(web::TakeErrorText(hr), L"Format '%d' invalid or incompatible with argument");

  // Assign shares the other's body and headers; the body's MIME reports still go to its owner.
  auto other = win::MakeComObject<native::TWebResponse>();
  other->Body()->SetText(L"shared");
  other->HeaderMap()->Add(L"X", L"1");
  other->SetStatus(201);
  // Assign leaves the redirect address alone, so the response must still have the one from
  // RedirectTo at the end. The status text is replaced, here by the empty one.
  other->SetRedirectUrl(B(L"not copied").get());
  ASSERT_EQ(r->Assign(other.Get()), S_OK);
  EXPECT_EQ(status(), L"201 ");
  EXPECT_EQ(r->Body(), other->Body());
  EXPECT_EQ(Text(r.Get(), &IWebResponse::GetHeader, B(L"X").get()), L"1");
  EXPECT_EQ(Text(r.Get(), &IWebResponse::GetRedirectUrl), L"native://x/y.html");
}

TEST(WebObjects, RequestsInvalidateNewAndRelativeUrls) {
  auto request = RequestFor(L"native://public//Nimbrel.dll/methods");
  request->SetSubPathText(L"methods");
  // The relative part is appended behind "/../", which cancels the last piece, "methods", once the
  // path is resolved. The space stays as it is, and U+4E2D becomes its three UTF-8 bytes.
  EXPECT_EQ(Text(request.Get(), &IWebRequest::RelativeUrl, B(L"ui \x4E2D.html").get()),
            L"native://public//Nimbrel.dll/methods/../ui %E4%B8%AD.html");
  Bstr h[3] = {B(L"a"), B(L"1"), B(L"b")};
  BSTR headers[3] = {h[0].get(), h[1].get(), h[2].get()};
  IWebRequest* created = nullptr;
  // Headers come as alternating names and values, and the number after the array is its highest
  // index. Here 2 means three texts, a name without a value, which is refused; 1 below means the
  // single pair "a" and "1".
  HRESULT hr = request->New(B(L"POST").get(), B(L"x.html").get(), headers, 2, 1, &created);
  EXPECT_EQ(web::TakeErrorText(hr), L"the count of AHeaders is not correct!");
  ASSERT_EQ(request->New(B(L"POST").get(), B(L"x.html").get(), headers, 1, 1, &created), S_OK);
  EXPECT_EQ(Text(created, &IWebRequest::GetMethod), L"POST");
  EXPECT_EQ(Text(created, &IWebRequest::GetUrl), L"native://public//Nimbrel.dll/methods/../x.html");
  EXPECT_EQ(Text(created, &IWebRequest::GetHeader, B(L"a").get()), L"1");
  EXPECT_EQ(Text(created, &IWebRequest::GetParamStr), L"");
  created->Release();

  request->Invalidate();
  for (auto op : {&IWebRequest::GetUrl, &IWebRequest::GetMethod, &IWebRequest::GetContentType})
    EXPECT_EQ(Text(request.Get(), op), L"error: request is invalid!");
  EXPECT_EQ(Text(request.Get(), &IWebRequest::RelativeUrl, B(L"x").get()),
            L"error: request is invalid!");
  IWebPostData* body = nullptr;
  EXPECT_EQ(web::TakeErrorText(request->GetBody(&body)), L"request is invalid!");
  // The sub-path remains readable after Invalidate, unlike the URL, method, content type and body.
  EXPECT_EQ(Text(request.Get(), &IWebRequest::GetSubPath), L"methods");
  WebBool valid = 1;
  request->IsValid(&valid);
  EXPECT_EQ(valid, 0);
}

TEST(WebObjects, ContextCracksEncodesAndDecodesUrls) {
  auto context =
      win::MakeComObject<native::TWebContext>(nullptr, 0, std::weak_ptr<native::TNativePlugin>());
  // Expected parts of a URL. The fragment keeps its "#" while the query loses its "?", and the
  // path of a native URL keeps both leading slashes.
  struct Row {
    const wchar_t* url;
    const wchar_t *scheme, *host, *path, *fragment, *query;
  } rows[] = {
      {L"native://public//Nimbrel.dll/methods?x=1", L"native", L"public", L"//Nimbrel.dll/methods",
       L"", L"x=1"},
      {L"http://a/p#only", L"http", L"a", L"/p", L"#only", L""},
  };
  for (const Row& row : rows) {
    TURLParts parts{};
    parts.Host = SysAllocString(L"held before");  // freed by the callee
    WebBool ok = 0;
    ASSERT_EQ(context->CrackUrl(B(row.url).get(), &parts, &ok), S_OK);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(web::TextOf(parts.Scheme), row.scheme);
    EXPECT_EQ(web::TextOf(parts.Host), row.host);
    EXPECT_EQ(web::TextOf(parts.Path), row.path);
    EXPECT_EQ(web::TextOf(parts.Fragment), row.fragment);
    EXPECT_EQ(web::TextOf(parts.Query), row.query);
    web::FreeURLParts(&parts);
  }
  TURLParts parts{};
  WebBool ok = 0;
  context->CrackUrl(B(L"https://a.b:8443/p").get(), &parts, &ok);
  EXPECT_EQ(parts.Port, 8443);
  web::FreeURLParts(&parts);

  // The separators and the space pass through unchanged; only the character outside ASCII is
  // encoded.
  EXPECT_EQ(Text(context.Get(), &IWebContext::URLEncode, B(L"a&b=1 \x4E2D").get()),
            L"a&b=1 %E4%B8%AD");
  // A "+" stays a plus sign, the malformed "%zz" disappears while the "1" after it stays, a
  // character that is already decoded is kept, and "%u6587" gives one UTF-16 unit.
  EXPECT_EQ(
      Text(context.Get(), &IWebContext::URLDecode, B(L"a%20b%E4%B8%AD+%zz1\x4E2D%u6587").get()),
      L"a b\x4E2D+1\x4E2D\x6587");
  std::int32_t modal = 0;
  context->OpenModalWindow(nullptr, 1, 1, &modal);
  EXPECT_EQ(modal, -1);
  EXPECT_EQ(
      web::TakeErrorText(context->OpenFileDialog(nullptr, nullptr, B(L".txt").get(), nullptr)),
      L"the dialog callback is missing!");
}

// Page-call texts: every element type, texts as JavaScript string literals (a Windows path
// keeps its backslashes, a quote cannot end the literal), scripts unquoted.
TEST(WebObjects, CallTextsQuoteTextsAndRefuseWhatTheyCannotPass) {
  class Script : public win::ComObject<IWebScript> {
   public:
    HRESULT STDMETHODCALLTYPE GetText(BSTR* r) override { return web::StoreText(r, L"{x:1}", 5); }
  };
  auto script = win::MakeComObject<Script>();
  // A response is a COM object but offers no IWebScript, which makes it the interface argument to
  // be refused below.
  auto plain = win::MakeComObject<native::TWebResponse>();
  Bstr wide(std::wstring(L"C:\\dir\\a'b\"c\r\nd\te\x2028\x01"));
  // Currency is an integer scaled by 10000, so 123456 prints as 12.3456.
  std::int64_t big = -(1LL << 40), money = 123456;
  long double ext = 0.1L;
  // The first byte is the length, and no terminator follows the three characters.
  const unsigned char shortString[] = {3, 'a', '\\', 'c'};
  // The vtUnicodeString pointer refers to the text itself, with the length in the four bytes
  // directly before it. The field order therefore matters, and nothing may be put between the two.
  struct {
    std::uint32_t count = 2;
    wchar_t text[3] = L"\x4E2D'";
  } counted;
  TWebVarRec args[] = {Var(vtInteger),    Var(vtInt64),         Var(vtBoolean), Var(vtExtended),
                       Var(vtCurrency),   Var(vtWideChar),      Var(vtString),  Var(vtPChar),
                       Var(vtWideString), Var(vtUnicodeString), Var(vtPointer), Var(vtInterface)};
  args[0].VInteger = 7;
  args[1].VInt64 = &big;
  // Uses 2 instead of 1 to show that a nonzero value prints as true.
  args[2].VBoolean = 2;
  args[3].VExtended = &ext;
  args[4].VCurrency = &money;
  args[5].VWideChar = L'\\';
  args[6].VString = shortString;
  args[7].VPChar = "p\"q";
  args[8].VWideString = wide.get();
  args[9].VUnicodeString = counted.text;
  args[11].VInterface = script.Get();
  // The 11 is the highest index of twelve records, and -1 below means none. The leading test of
  // window makes the script do nothing on a page that does not define the function.
  EXPECT_EQ(
      native::TWebContext::CallText(L"onDone", args, 11),
      L"if (window[\"onDone\"]) onDone(7,-1099511627776,true,0.1,12.3456,'\\\\','a\\\\c','p\\\"q',"
      L"'C:\\\\dir\\\\a\\'b\\\"c\\r\\nd\\te\\u2028\\u0001','\x4E2D\\'',null,{x:1});");
  EXPECT_EQ(native::TWebContext::CallText(L"f", nullptr, -1), L"if (window[\"f\"]) f();");

  struct Refused {
    TWebVarRec v;
    const wchar_t* text;
  } refused[] = {{Var(vtPointer), L"not support type: 5"},
                 {Var(vtObject), L"not support type: 7"},
                 {Var(vtVariant), L"not support type: 13"},
                 {Var(vtInterface), L"not support interface: 14"},
                 {Var(40), L"not support type: 40"}};
  // A null pointer passes as null, as above, so this one has to be non-null to be refused.
  refused[0].v.VPointer = &big;
  refused[3].v.VInterface = static_cast<IWebResponse*>(plain.Get());
  for (const Refused& r : refused) {
    try {
      // CallText is called directly rather than through an interface, so a refusal arrives as an
      // exception instead of an HRESULT. The line after it is reached only when the argument was
      // wrongly accepted.
      native::TWebContext::CallText(L"f", &r.v, 0);
      ADD_FAILURE() << "accepted " << int(r.v.VType);
    } catch (const native::WebError& e) {
      EXPECT_EQ(e.text(), r.text);
    }
  }
}

// Invoke runs at once on the main thread; from another thread it waits for the main thread. An
// exception of a handed-off method is caught and logged in the hand-off window.
TEST(WebObjects, InvokeHandsWorkToTheMainThread) {
  // Windows delivers a window's messages to the thread that created it, so this has to run on the
  // thread that pumps messages below.
  native::MakeMainThreadWindow();
  auto context =
      win::MakeComObject<native::TWebContext>(nullptr, 0, std::weak_ptr<native::TNativePlugin>());
  TWebMethod method{&RecordThread, nullptr};
  ASSERT_EQ(context->Invoke(method, 1), S_OK);
  EXPECT_EQ(gRecordedThread, GetCurrentThreadId());
  // Cleared so that the later check proves the second call ran and does not see the first result
  // again.
  gRecordedThread = 0;

  // Static because the sink is a lambda without captures and could not reach a local variable.
  static std::string logged;
  win::SetBoundaryLogSink([](const std::string& line) { logged += line; });
  std::atomic<int> step{0};
  HRESULT viaOther = E_FAIL, thrown = E_FAIL;
  // Both calls block until the main thread has run the method. Joining this thread straight away,
  // without pumping messages first, would leave the two waiting for each other.
  std::thread other([&] {
    viaOther = context->Invoke(method, 1);
    thrown = context->Invoke(TWebMethod{&Throw, nullptr}, 1);
    step = 1;
  });
  // The unsigned difference stays right when the tick count wraps to 0.
  const DWORD start = GetTickCount();
  while (step == 0 && GetTickCount() - start < 15000) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Sleeps until a message arrives, but at most 10 ms, because setting step sends no message
    // that would wake this thread.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  other.join();
  win::SetBoundaryLogSink(nullptr);
  // The join above orders the other thread's writes before these reads, so the two results need no
  // atomics.
  EXPECT_EQ(viaOther, S_OK);
  EXPECT_EQ(gRecordedThread, GetCurrentThreadId());
  EXPECT_EQ(thrown, S_OK);  // the method ran; its failure stayed on the main thread
  EXPECT_NE(logged.find("TMainThreadWnd.Invoke: handler failed"), std::string::npos) << logged;
  // A window can be destroyed only by the thread that created it, which is this one.
  native::FreeMainThreadWindow();
}
