// The entry points, the class registry and the argument and answer conventions, linked into the
// test with a probe class beside the page methods, driven through the exports by the test host.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>

#include "Text/Utf.h"
#include "methods/WebMethods.h"
#include "plugin/ClientScript.h"
#include "plugin/PluginLifetime.h"
#include "plugin/WebCallRegistry.h"
#include "pluginhost/TestHost.h"

using namespace pluginhost;
using nimbrel::plugin::HandlerCall;
using nimbrel::plugin::WebObject;

extern "C" {
// C linkage leaves the parameter types out of the name, so these declarations must be kept equal
// to the definitions by hand.
WebBool STDMETHODCALLTYPE NativeLoadResource(IWebContext*, IWebRequest*, IWebResponse*, WebBool*);
WebBool STDMETHODCALLTYPE NativeResourceRequire(IWebContext*, IWebRequest*, IWebResponse*);
}

namespace {

namespace plugin = nimbrel::plugin;

// The probe class: one handler per answer kind, the argument readers, failures.
void AnswerKind(WebObject&, HandlerCall& call) {
  // Serves two rows, AnswerKind (declared Text) and None (declared None); a test passes the kind
  // that fits the row it calls. A kind other than these two leaves the call unanswered.
  const std::wstring kind = call.Text(0);
  if (kind == L"text") call.AnswerText(L"a b\u4e2d");
  if (kind == L"none") call.AnswerNone();
}
void Texts(WebObject&, HandlerCall& call) { call.AnswerText(call.Text(0)); }
void Flag(WebObject&, HandlerCall& call) { call.AnswerBool(call.Bool(0)); }
void Number(WebObject&, HandlerCall& call) { call.AnswerInt(call.Int(0)); }
// 6000000000 lies above 4294967295, the largest unsigned 32-bit value. If the answer were cut to
// 32 bits on its way, the body would read 1705032704 instead.
void Big(WebObject&, HandlerCall& call) { call.AnswerInt(6000000000LL); }
void Fraction(WebObject&, HandlerCall& call) { call.AnswerFloat(2.5); }
// The value counts days from 1899-12-30, with the time of day as the fraction: 45356 is 5 March
// 2024 and .5 is half a day, so noon.
void Stamp(WebObject&, HandlerCall& call) { call.AnswerDateTime(45356.5); }  // 2024-03-05 12:00
void Object(WebObject&, HandlerCall& call) { call.AnswerJson(call.Text(0)); }
void Raises(WebObject&, HandlerCall&) { throw std::runtime_error("Disk full"); }
// An int does not derive from std::exception, so a handler for that type misses it and a catch-all
// has to turn it into the "unknown exception" answer.
void RaisesOther(WebObject&, HandlerCall&) { throw 42; }
// Its row declares Boolean, so answering text here is the mismatch that has to come back as an
// error answer.
void WrongKind(WebObject&, HandlerCall& call) { call.AnswerText(L"x"); }
// Neither answers nor throws, which is a case apart from AnswerNone: that one gives 200 OK, this
// one leaves the status at 0.
void Silent(WebObject&, HandlerCall&) {}

// Each row holds the method name, its arguments, the declared answer kind and the handler. The
// default of -7 for n cannot be mistaken for a zero left by a failed conversion. Inside the rows,
// plugin::AnswerKind is the kind and &AnswerKind the handler above.
const plugin::MethodRow kProbeRows[] = {
    {L"AnswerKind", {plugin::Text(L"kind")}, plugin::AnswerKind::Text, &AnswerKind},
    {L"None", {plugin::Text(L"kind")}, plugin::AnswerKind::None, &AnswerKind},
    {L"Texts", {plugin::Text(L"value")}, plugin::AnswerKind::Text, &Texts},
    {L"Flag", {plugin::Bool(L"flag")}, plugin::AnswerKind::Boolean, &Flag},
    {L"Number", {plugin::Int(L"n", -7)}, plugin::AnswerKind::Integer, &Number},
    {L"Big", {}, plugin::AnswerKind::Integer, &Big},
    {L"Fraction", {}, plugin::AnswerKind::Float, &Fraction},
    {L"Stamp", {}, plugin::AnswerKind::DateTime, &Stamp},
    {L"Object", {plugin::Text(L"json")}, plugin::AnswerKind::Json, &Object},
    {L"Raises", {}, plugin::AnswerKind::None, &Raises},
    {L"RaisesOther", {}, plugin::AnswerKind::None, &RaisesOther},
    {L"WrongKind", {}, plugin::AnswerKind::Boolean, &WrongKind},
    {L"Silent", {}, plugin::AnswerKind::None, &Silent},
};

// A plain WebObject is enough, because the probe handlers ignore their object argument and keep no
// state.
std::unique_ptr<WebObject> NewProbe() { return std::make_unique<WebObject>(); }
// Stands after kProbeRows because objects of one source file are initialised in the order they are
// defined, and the class is built from the rows.
const plugin::WebClass kProbeClass(L"TProbe", kProbeRows, &NewProbe);

PluginExports Linked() { return {&NativeLoadResource, &NativeResourceRequire}; }

class EntryPoints : public ::testing::Test {
 protected:
  // Declared before the context, which is given its address; members are destroyed in reverse
  // order, so the hop is still there when the fixture lets go of the context.
  MainThreadHop hop;
  ComRef<TestContext> context = win::MakeComObject<TestContext>(&hop, nullptr);
  // The sub-path "probe" has to match the name under which RegisterModuleClasses registers the
  // class.
  Answer Call(const std::wstring& method,
              std::vector<std::pair<std::wstring, std::wstring>> headers = {}) {
    return Serve(Linked(), context.Get(), method, L"probe", std::move(headers));
  }
};

}  // namespace

namespace nimbrel::plugin {
// Has to sit outside the unnamed namespace to be visible to the linker. The page methods are
// registered beside the probe, so both can be reached by sub-path.
void RegisterModuleClasses() {
  methods::RegisterWebMethods();
  RegisterWebCall(L"probe", kProbeClass, false, false);
}
}  // namespace nimbrel::plugin

TEST_F(EntryPoints, EveryAnswerKindWritesItsValueAndMimeType) {
  struct Case {
    const wchar_t* method;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    const char* body;
    const wchar_t* mime;
  };
  // Header values arrive percent-encoded: %7B%22a%22%3A1%7D decodes to {"a":1}. Empty JSON text is
  // answered as null, so the body stays valid JSON, while a None answer has neither body nor MIME
  // type. The character U+4E2D leaves as the three UTF-8 bytes E4 B8 AD.
  const Case cases[] = {
      {L"AnswerKind", {{L"kind", L"text"}}, "a b\xE4\xB8\xAD", L"text/plain"},
      {L"Flag", {{L"flag", L"true"}}, "true", L"application/boolean"},
      {L"Number", {{L"n", L"12"}}, "12", L"application/integer"},
      {L"Big", {}, "6000000000", L"application/integer"},
      {L"Fraction", {}, "2.5", L"application/float"},
      {L"Stamp", {}, "2024/03/05 12:00:00", L"application/datetime"},
      {L"Object", {{L"json", L"%7B%22a%22%3A1%7D"}}, "{\"a\":1}", L"application/json"},
      {L"Object", {{L"json", L""}}, "null", L"application/json"},
      {L"None", {{L"kind", L"none"}}, "", L""},
  };
  for (const Case& c : cases) {
    const Answer a = Call(c.method, c.headers);
    EXPECT_EQ(a.result, 1) << c.method;
    EXPECT_EQ(a.status, 200) << c.method;
    EXPECT_EQ(a.statusText, L"OK") << c.method;
    EXPECT_EQ(a.body, c.body) << c.method;
    EXPECT_EQ(a.mimeType, c.mime) << c.method;
    EXPECT_EQ(a.freeModule, 0) << c.method;
  }
}

TEST_F(EntryPoints, ArgumentsFollowTheConventions) {
  struct Case {
    const wchar_t* method;
    std::vector<std::pair<std::wstring, std::wstring>> headers;
    const char* body;
  };
  // An integer text must convert as a whole: "12abc" yields the default, not 12. "$10" is read as
  // hexadecimal, giving 16. 99999999999 is beyond 32 bits and also yields the default, so integer
  // arguments have a narrower range than integer answers such as Big's.
  const Case cases[] = {
      {L"Flag", {{L"flag", L"True"}}, "false"},  // only "true" is true
      {L"Flag", {}, "false"},
      {L"Number", {{L"n", L"12abc"}}, "-7"},  // the row's default
      {L"Number", {{L"n", L"$10"}}, "16"},
      {L"Number", {{L"n", L"-3"}}, "-3"},
      {L"Number", {{L"n", L"99999999999"}}, "-7"},
      {L"Texts", {}, ""},  // missing: empty
      {L"Texts", {{L"value", L"a%20b%E4%B8%AD"}}, "a b\xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Call(c.method, c.headers).body, c.body) << c.method;
  }
}

TEST(ClientScript, OnlyTheFirstUrlPlaceholderIsReplaced) {
  struct Case {
    const wchar_t* script;
    // The last case has an opening percent sign but no complete placeholder, so the search has to
    // reach the end of the text and leave it unchanged.
    const wchar_t* expected;
  } cases[] = {
      {L"(function (url) {})('%url%')", L"(function (url) {})('native://m.dll')"},
      {L"a %url% b %url%", L"a native://m.dll b %url%"},  // later ones stay
      {L"x('%URL%')", L"x('native://m.dll')"},            // any letter case
      {L"no placeholder %ur", L"no placeholder %ur"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nimbrel::plugin::WithModuleUrl(c.script, L"native://m.dll"), c.expected)
        << text::WideToUtf8(c.script);
  }
}

TEST_F(EntryPoints, FailuresOfHandlersBecomeErrorAnswersAndNothingEscapes) {
  struct Case {
    const wchar_t* method;
    WebBool result;
    int status;
    const wchar_t* text;
  };
  // Handler failures still return 1 from the export, because an answer was written; the error
  // shows in the status and its text. The lower-case "raises" finds the same row, yet the message
  // repeats the spelling of the request.
  const Case cases[] = {
      {L"Raises", 1, 500, L"server error: [Raises]Disk full"},
      {L"raises", 1, 500, L"server error: [raises]Disk full"},  // the method as the page wrote it
      {L"RaisesOther", 1, 500, L"server error: [RaisesOther]unknown exception"},
      {L"WrongKind", 1, 500, L"server error: [WrongKind]WrongKind answers Boolean, not text"},
      {L"Silent", 1, 0, L""},  // left to the host to complete
  };
  for (const Case& c : cases) {
    const Answer a = Call(c.method);
    EXPECT_EQ(a.result, c.result) << c.method;
    EXPECT_EQ(a.status, c.status) << c.method;
    EXPECT_EQ(a.statusText, c.text) << c.method;
    EXPECT_EQ(a.freeModule, 0) << c.method;
  }

  // A host whose request fails (already invalidated): an error answer, no exception, False.
  auto request = win::MakeComObject<TestRequest>(
      L"native://x", L"Texts", L"probe", std::vector<std::pair<std::wstring, std::wstring>>{});
  // Invalidated before the call, so the failure comes from reading the request and not from a
  // handler.
  request->Invalidate();
  auto response = win::MakeComObject<TestResponse>();
  // Starts at 1 so that the 0 expected below proves the export wrote to it.
  WebBool freeModule = 1;
  // Called directly and not through Serve, since the test has to supply its own broken request. An
  // exception leaving the export would end the test here.
  EXPECT_EQ(NativeLoadResource(context.Get(), request.Get(), response.Get(), &freeModule), 0);
  EXPECT_EQ(freeModule, 0);
  EXPECT_EQ(response->status, 500);
  EXPECT_EQ(response->statusText, L"server error: request is invalid!");
}

TEST_F(EntryPoints, TheHandlerRunsOnTheMainThreadWhileTheIoThreadWaits) {
  const Answer a = Call(L"Fraction");
  // The test's own thread plays the main thread. The three checks together show the route: the
  // request starts on another thread, that thread asks for the hand-over, and the work runs back
  // here.
  EXPECT_NE(a.ioThread, ::GetCurrentThreadId());
  EXPECT_EQ(context->invokeCaller, a.ioThread) << "the I/O thread handed over";
  EXPECT_EQ(context->invokeRanOn, ::GetCurrentThreadId()) << "the handler ran on the main thread";
}

TEST_F(EntryPoints, AModuleWithoutTheClientResourceAnswersNotFound) {
  // The script is looked up as a resource of the module, and the test program carries none, which
  // makes the not-found answer reachable. Here the export returns 0, unlike the 500 answers of
  // failing handlers.
  const Answer a = Serve(Linked(), context.Get(), L"nrequire", L"");
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.statusText, L"resource [NativeRequire.js] not found!");
}
