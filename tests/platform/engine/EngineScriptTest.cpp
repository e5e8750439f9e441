// Page scripts on the render thread: the page objects, XMLHttpRequest through the pipeline,
// extensions with native functions, V8-style values and process messages.
#include <gtest/gtest.h>

#include "PageDriver.h"
#include "TestScheme.h"
#include "engine/CefV8.h"

using namespace engine_test;

namespace {

// Serves "page://site/..." from a table of paths; "api/echo" answers method, query and body.
CefRefPtr<TestSchemeFactory> SitePages(std::map<std::string, std::string> pages) {
  // The table is captured by value, since the factory goes on answering requests after this
  // function has returned.
  return new TestSchemeFactory(
      [pages](const std::string& url, const std::string& method, const std::string& post) {
        std::string path = url.substr(url.find("://site/") + 8);
        // A prefix test, so that a query stays part of the echoed path: a GET of "api/echo?q=1"
        // answers "GET api/echo?q=1 ", ending in a space because there is no body.
        if (path.rfind("api/echo", 0) == 0)
          return Answer{200, "text/plain", method + " " + path + " " + post};
        auto it = pages.find(path);
        if (it == pages.end()) return Answer{404, "text/html", "missing"};
        return Answer{200, "text/html", it->second};
      });
}

// Loads one page and waits for its load end.
CefRefPtr<CefBrowser> LoadPage(PageDriver& driver, CefRefPtr<TestClient> client,
                               const std::wstring& url) {
  auto browser = driver.Open(client, url);
  // Needs a client that has not loaded anything yet: a "loading 0" left from an earlier page would
  // end the wait at once. A failed open and a timed-out wait both give null, which callers have to
  // check.
  if (!browser || !driver.PumpUntil([&] { return client->Has("loading 0"); })) return nullptr;
  return browser;
}

// A native handler that answers calls by name.
class FnHandler : public CefV8Handler {
 public:
  using Fn = std::function<bool(const std::string&, CefRefPtr<CefV8Value>, const CefV8ValueList&,
                                CefRefPtr<CefV8Value>&, CefString&)>;
  // One handler can serve several native functions, because the callable receives the name. The
  // callable lives as long as the handler, so whatever it captures by reference must outlive the
  // page's last call.
  explicit FnHandler(Fn f) : f_(std::move(f)) {}
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& args,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    // The result and exception are passed on by reference, so what the callable assigns reaches
    // the engine. Its return value says whether the call was handled.
    return f_(name.ToString(), object, args, retval, exception);
  }

 private:
  Fn f_;
  IMPLEMENT_REFCOUNTING(FnHandler)
};

}  // namespace

TEST(EngineScript, ScriptSetsTitleAndTimersRun) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  // The interval counts n to 3, clears itself and starts a timeout with the extra arguments 'x'
  // and 'y', which gives "timers " + 3 + "x" + "y". The first timeout is cleared in the same
  // script that sets it, before it has a chance to fire.
  CefRegisterSchemeHandlerFactory(
      "page", "",
      SitePages(
          {{"t.html",
            "<script>document.title = 'from script';"
            "var cancelled = setTimeout(function () { document.title = 'cancelled ran'; }, 0);"
            "clearTimeout(cancelled);"
            "var n = 0, iv = setInterval(function () { if (++n == 3) { clearInterval(iv);"
            " setTimeout(function (a, b) { document.title = 'timers ' + n + a + b; }, 1, 'x', "
            "'y'); } }, 1);"
            "</script>"}}));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = LoadPage(driver, client, L"page://site/t.html");
  ASSERT_TRUE(browser);
  // Needs no further pumping: the script sets this title while the page loads, and LoadPage has
  // already waited for the end of the load.
  EXPECT_TRUE(client->Has("title from script"));
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("title timers 3xy"); }));
  // Checked only after the timer chain has finished. The cancelled timer had the shortest delay,
  // so it would have shown up by now had it survived.
  EXPECT_FALSE(client->Has("title cancelled ran"));
  EXPECT_EQ(driver.Eval(browser, L"location.href"), "page://site/t.html");
  EXPECT_EQ(driver.Eval(browser, L"typeof XMLHttpRequest + ' ' + (window === this)"),
            "function true");
  EXPECT_EQ(driver.Eval(browser, L"window.document === document"), "true");
}

TEST(EngineScript, XmlHttpRequestReachesCustomSchemeHandler) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  // Covers a synchronous GET, an asynchronous POST and a synchronous request for a path not in the
  // table. 'api/echo' is relative to the page and '/api/echo' to the site root, and both reach the
  // handler as the same path. The script keeps the last status in a global so the test can read it
  // afterwards.
  auto factory = SitePages(
      {{"x.html",
        "<script>var x = new XMLHttpRequest(); x.open('GET', 'api/echo?q=1', false); x.send();"
        "document.title = x.status + ' ' + x.responseText;"
        "var a = new XMLHttpRequest(); a.open('POST', '/api/echo', true);"
        "a.setRequestHeader('Content-Type', 'text/plain');"
        "a.onreadystatechange = function () { if (a.readyState == 4) document.title = 'async ' + "
        "a.responseText"
        " + ' ' + a.getResponseHeader('content-type'); };"
        "a.send('body!');"
        "var m = new XMLHttpRequest(); m.open('GET', 'nothing', false); m.send(); var missing = "
        "m.status;"
        "</script>"}});
  // The factory stays in a local variable because its counter is read at the end of the test.
  CefRegisterSchemeHandlerFactory("page", "site", factory.get());
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = LoadPage(driver, client, L"page://site/x.html");
  ASSERT_TRUE(browser);
  // The trailing space belongs to the expected text: the echo puts a space before the body, and a
  // GET has none.
  EXPECT_TRUE(client->Has("title 200 GET api/echo?q=1 "));
  // The asynchronous answer may come after the load has ended, so it is pumped for. Its last word
  // is the response's content type, read back through a lower-case header name.
  ASSERT_TRUE(
      driver.PumpUntil([&] { return client->Has("title async POST api/echo body! text/plain"); }));
  // An HTTP error status is an answer and not a failed send, so the script runs on and can store
  // it.
  EXPECT_EQ(driver.Eval(browser, L"missing"), "404");
  EXPECT_EQ(factory->createdOffIo.load(), 0);
}

TEST(EngineScript, ExtensionNativeFunctionsAreCallableFromPage) {
  CefRefPtr<TestApp> app = new TestApp;
  // Written by callbacks on the render side and read by the test's own thread, hence atomic. They
  // are declared before the driver and so are destroyed after it, which keeps the captured
  // references valid.
  std::atomic<bool> registeredOnRender{false}, lateRefused{false};
  // Both callbacks are set before the driver receives the app, so they are in place when the
  // engine starts.
  app->onWebKitInitialized = [&] {
    registeredOnRender = CefCurrentlyOn(TID_RENDERER);
    // Each "native function" line binds a name to the handler below. The declarations sit inside
    // the wrapper functions, so the page sees only ext.add, ext.fail and ext.skip.
    CefRegisterExtension(
        "v8/test",
        "var ext = {}; (function () {"
        "  ext.add = function (a, b) { native function add(); return add(a, b); };"
        "  ext.fail = function () { native function fail(); return fail(); };"
        "  ext.skip = function () { native function skip(); return skip(); };"
        "})();",
        new FnHandler([](const std::string& name, CefRefPtr<CefV8Value>, const CefV8ValueList& args,
                         CefRefPtr<CefV8Value>& ret, CefString& exc) {
          if (name == "add") {
            // Reads two arguments without a count check, relying on the ext.add wrapper, which
            // passes two whatever the page gave it.
            ret = CefV8Value::CreateInt(args[0]->GetIntValue() + args[1]->GetIntValue());
            return true;
          }
          if (name == "fail") {
            // A filled exception together with a true return is thrown into the page, where the
            // script's catch block reads it as e.message.
            exc = "native failure";
            return true;
          }
          return false;  // "skip": not handled
        }));
    // A page object defined as a lazy global accessor, as the framework's extensions define theirs.
    CefRegisterExtension("v8/lazy",
                         "__defineGetter__('lazy', function () {"
                         "  if (!window.$lazy) window.$lazy = {n: 7};"
                         "  return window.$lazy; });"
                         "__defineSetter__('lazy', function (v) { window.$lazy = v; });",
                         nullptr);
  };
  // Tries to register an extension when a context already exists. That is too late, and the call
  // is expected to return false.
  app->onContextCreated = [&](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) {
    lateRefused = !CefRegisterExtension("late", "var late = 1;", nullptr);
  };
  PageDriver driver(app);
  ASSERT_TRUE(driver.started());
  // The title is built from left to right: ext.add(40, 2) gives 42, then the caught message, then
  // "undefined" for the unhandled call. By then the left side is a string, so lazy.n before and
  // after the assignment, 7 and 8, are joined as "78" and not added to 15.
  CefRegisterSchemeHandlerFactory(
      "page", "",
      SitePages({{"e.html",
                  "<script>var r = ext.add(40, 2); var caught = '';"
                  "try { ext.fail(); } catch (e) { caught = String(e.message); }"
                  "var first = lazy.n; lazy = {n: 8};"
                  "document.title = r + '|' + caught + '|' + typeof ext.skip() + '|' + first +"
                  "  lazy.n;</script>"}}));
  CefRefPtr<TestClient> client = new TestClient;
  ASSERT_TRUE(LoadPage(driver, client, L"page://site/e.html"));
  EXPECT_TRUE(client->Has("title 42|native failure|undefined|78"))
      << ::testing::PrintToString(client->Events());
  EXPECT_TRUE(registeredOnRender);
  EXPECT_TRUE(lateRefused);
  std::vector<CefString> names;
  driver.Control()->GetExtensions(names);
  // The refused "late" extension must not be listed, and the other two keep the order in which
  // they were registered.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].ToString(), "v8/test");
  EXPECT_EQ(names[1].ToString(), "v8/lazy");
}

TEST(EngineScript, V8ValuesMapOntoPageValues) {
  CefRefPtr<TestApp> app = new TestApp;
  std::vector<std::string> report;
  app->onContextCreated = [&](CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                              CefRefPtr<CefV8Context> ctx) {
    // The context has to be entered before objects and functions are created in it, and the Exit
    // at the end of the callback must pair with this call.
    ctx->Enter();
    auto global = ctx->GetGlobal();
    auto host = CefV8Value::CreateObject();
    // The page's assignment to host.fixed is silently ignored, since the script is not in strict
    // mode, and the title then shows "kept".
    host->SetValue("fixed", CefV8Value::CreateString("kept"), V8_PROPERTY_ATTRIBUTE_READONLY);
    host->SetValue(
        "probe",
        CefV8Value::CreateFunction(
            "probe",
            new FnHandler([&](const std::string& name, CefRefPtr<CefV8Value> self,
                              const CefV8ValueList& args, CefRefPtr<CefV8Value>& ret, CefString&) {
              std::string r = name + ":";
              for (auto& a : args) {
                // Adds one letter for each type test that holds, so a value can get several: 1
                // counts as both int and double and gives "id", while 2.5 gives only "d". A
                // function also carries its name in brackets, which are empty for an anonymous
                // one.
                r += std::string(" ") + (a->IsInt() ? "i" : "") + (a->IsDouble() ? "d" : "") +
                     (a->IsString() ? "s" : "") + (a->IsBool() ? "b" : "") +
                     (a->IsNull() ? "n" : "") + (a->IsUndefined() ? "u" : "") +
                     (a->IsArray() ? "a" : "") +
                     (a->IsFunction() ? "f[" + a->GetFunctionName().ToString() + "]" : "") +
                     (a->IsDate() ? "t" : "");
              }
              // Shows which object the call was made on: for host.probe(...) it is host,
              // recognised by its "fixed" property.
              r += self->IsObject() && self->HasValue("fixed") ? " this" : " ?";
              // Calls back into the page only when the first argument is a function. The page's
              // first call starts with 1, so it gets no "call=" part although functions follow
              // later in its list. The second call doubles 2.5, which std::to_string writes as
              // "5.000000".
              if (!args.empty() && args[0]->IsFunction()) {
                auto out = args[0]->ExecuteFunction(nullptr, {CefV8Value::CreateDouble(2.5)});
                r += " call=" + (out ? std::to_string(out->GetDoubleValue()) : "null");
              }
              report.push_back(r);
              auto obj = CefV8Value::CreateObject();
              obj->SetValue("n", CefV8Value::CreateInt(7), V8_PROPERTY_ATTRIBUTE_NONE);
              CefTime t;
              // 86400 seconds is one day after the epoch, 2 January 1970, so getUTCDate in the
              // page gives 2.
              t.SetDoubleT(86400.0);
              obj->SetValue("d", CefV8Value::CreateDate(t), V8_PROPERTY_ATTRIBUTE_NONE);
              ret = obj;
              return true;
            })),
        V8_PROPERTY_ATTRIBUTE_NONE);
    global->SetValue("host", host, V8_PROPERTY_ATTRIBUTE_NONE);
    ctx->Exit();
  };
  PageDriver driver(app);
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "",
                                  SitePages({{"v.html",
                                              "<script>host.fixed = 'changed';"
                                              "var r = host.probe(1, 2.5, 'x', true, null, "
                                              "undefined, [1], function named(v) { return v * 2; },"
                                              " function () {}, new Date(0));"
                                              "host.probe(function (v) { return v * 2; });"
                                              "document.title = host.fixed + ' ' + r.n + ' ' + "
                                              "r.d.getUTCDate() + ' ' + host.probe.name;"
                                              "</script>"}}));
  CefRefPtr<TestClient> client = new TestClient;
  ASSERT_TRUE(LoadPage(driver, client, L"page://site/v.html"));
  // Reads as host.fixed, then n and the UTC day of the object returned by the first call, then the
  // function's name.
  EXPECT_TRUE(client->Has("title kept 7 2 probe")) << testing::PrintToString(client->Events());
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0], "probe: id d s b n u a f[named] f[] t this");
  EXPECT_EQ(report[1], "probe: f[] this call=5.000000");
}

TEST(EngineScript, ProcessMessagesGoToRenderSideAndBack) {
  CefRefPtr<TestApp> app = new TestApp;
  std::atomic<bool> onRender{false};
  // Builds the reply from the request, so the test can tell that values crossed in both
  // directions: the string gains "!", the integer goes up by one, slot 2 holds a nested dictionary
  // and slot 3 the page's title.
  app->onRenderMessage = [&](CefRefPtr<CefBrowser> browser, CefRefPtr<CefProcessMessage> msg) {
    onRender = CefCurrentlyOn(TID_RENDERER);
    auto in = msg->GetArgumentList();
    auto reply = CefProcessMessage::Create("pong");
    auto out = reply->GetArgumentList();
    out->SetString(0, in->GetString(0).ToString() + "!");
    out->SetInt(1, in->GetInt(1) + 1);
    auto dict = CefDictionaryValue::Create();
    dict->SetDouble("half", 0.5);
    out->SetDictionary(2, dict);
    // The page's context is reachable from the message's browser.
    auto ctx = browser->GetMainFrame()->GetV8Context();
    CefRefPtr<CefV8Value> v;
    CefRefPtr<CefV8Exception> e;
    // Eval runs only if there is a context. A missing context and a failed script both send "no
    // context", so the last check of the test fails with readable text and not with a null access.
    out->SetString(3, ctx && ctx->Eval("document.title", v, e) ? v->GetStringValue()
                                                               : CefString("no context"));
    browser->SendProcessMessage(PID_BROWSER, reply);
    return true;
  };
  PageDriver driver(app);
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "", SitePages({{"p.html", "<title>msg page</title>"}}));
  CefRefPtr<TestClient> client = new TestClient;
  CefRefPtr<CefProcessMessage> got;
  client->onMessage = [&](CefRefPtr<CefProcessMessage> m) { got = m; };
  // The page must be loaded before the ping goes out, because the reply reads the title of its
  // document.
  auto browser = LoadPage(driver, client, L"page://site/p.html");
  ASSERT_TRUE(browser);
  auto ping = CefProcessMessage::Create("ping");
  ping->GetArgumentList()->SetString(0, "hello");
  ping->GetArgumentList()->SetInt(1, 41);
  ASSERT_TRUE(browser->SendProcessMessage(PID_RENDERER, ping));
  // The reply comes back asynchronously. The callback stores the whole message, so its arguments
  // can be checked after the wait.
  ASSERT_TRUE(driver.PumpUntil([&] { return got != nullptr; }));
  EXPECT_TRUE(client->Has("message pong from-renderer"));
  EXPECT_TRUE(onRender);
  auto args = got->GetArgumentList();
  EXPECT_EQ(args->GetString(0).ToString(), "hello!");
  EXPECT_EQ(args->GetInt(1), 42);
  EXPECT_EQ(args->GetType(2), VTYPE_DICTIONARY);
  EXPECT_EQ(args->GetDictionary(2)->GetDouble("half"), 0.5);
  EXPECT_EQ(args->GetString(3).ToString(), "msg page");
}

TEST(EngineScript, ContextsFollowFrameDocuments) {
  CefRefPtr<TestApp> app = new TestApp;
  PageDriver driver(app);
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "",
                                  SitePages({{"1", "<script>var keep = 1;</script>"}, {"2", ""}}));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = LoadPage(driver, client, L"page://site/1");
  ASSERT_TRUE(browser);
  EXPECT_EQ(driver.Eval(browser, L"keep"), "1");
  browser->GetMainFrame()->LoadURL("page://site/2");
  // The first page already recorded "loading 0", so the wait uses the new address and the
  // browser's current state.
  ASSERT_TRUE(driver.PumpUntil(
      [&] { return client->Has("address page://site/2") && !browser->IsLoading(); }));
  EXPECT_EQ(driver.Eval(browser, L"typeof keep"), "undefined");  // a fresh context per document
  // Shut down here, before the events are compared, because the last document's context is
  // released only when the engine closes.
  CefShutdown();
  // The list is filled from the render side, so it is read under the app's mutex.
  std::lock_guard lock(app->m);
  // The order matters: the first document's context is released before the second one is created,
  // so the two do not overlap.
  EXPECT_EQ(app->renderEvents,
            (std::vector<std::string>{"context+ page://site/1 render", "context- page://site/1",
                                      "context+ page://site/2 render", "context- page://site/2"}));
}

// The stand-in shows a page as plain text: its title, then what its scripts write and log; a
// new document starts a new text. The window's text is the view's text.
TEST(EngineScript, PageTextViewShowsTitleWritesAndLogs) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory(
      "page", "",
      SitePages(
          {{"a.html",
            "<title>Answers</title><script>document.write('sum: ', 1 + 2);"
            "console.log('logged', true);</script>"},
           {"b.html", "<script>document.title = 'Second'; document.writeln('only b');</script>"}}));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = LoadPage(driver, client, L"page://site/a.html");
  ASSERT_TRUE(browser);
  const HWND window = browser->GetHost()->GetWindowHandle();
  // Reads the window's current text afresh on each call, so it can serve as a wait condition. The
  // buffer holds 1023 characters and the terminator; longer text would be cut off.
  auto text = [&] {
    wchar_t buf[1024] = {};
    ::GetWindowTextW(window, buf, 1024);
    return std::wstring(buf);
  };
  // Waits for the last piece the page produces, because the window may be updated after the load
  // has ended. Only then is the whole text compared.
  ASSERT_TRUE(driver.PumpUntil([&] { return text().find(L"logged true") != std::wstring::npos; }));
  EXPECT_EQ(text(), L"Answers\r\nsum: 3\r\nlogged true\r\n");
  browser->GetMainFrame()->LoadURL(L"page://site/b.html");
  ASSERT_TRUE(driver.PumpUntil([&] { return text().find(L"only b") != std::wstring::npos; }));
  // The title comes first although a script set it, and nothing of the first page is left.
  EXPECT_EQ(text(), L"Second\r\nonly b\r\n");
}
