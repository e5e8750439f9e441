// Navigation through the stand-in engine's resource pipeline and the load events it raises.
#include <gtest/gtest.h>

#include "PageDriver.h"
#include "TestScheme.h"
#include "support/TestSupport.h"

using namespace engine_test;
using testing_support::ScratchDir;
using testing_support::WriteFileBytes;

namespace {

// Atomic because the handler that sets it need not run on the thread that pumps the test. The test
// clears it between its two halves.
std::atomic<bool> gHangCancelled{false};
// Counts handlers made for "hang" requests. It runs on across both halves of the test, which
// therefore waits for 1 and then for 2.
std::atomic<int> gHangCreated{0};

// Drops the events that begin with "created" and keeps the rest in order, so the expected list
// does not have to fix where that event falls. With a start position of 0, rfind can match only at
// the beginning of the string.
std::vector<std::string> LoadEvents(const std::vector<std::string>& all) {
  std::vector<std::string> out;
  for (auto& e : all)
    if (e.rfind("created", 0) != 0) out.push_back(e);
  return out;
}

}  // namespace

TEST(EngineLoad, PageFromLocalFolderRunsScriptsAndRaisesEventsInOrder) {
  ScratchDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / L"index.html",
                             "<html><head><title>Local &amp; page</title>"
                             "<script src=\"js/app.js\"></script>"
                             "<script>document.title = document.title + ' ' + appValue;</script>"
                             "</head><body><img src=\"logo.png\"></body></html>"));
  CreateDirectoryW((dir / L"js").c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(dir / L"js\\app.js", "var appValue = 6 * 7;"));
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRefPtr<TestClient> client = new TestClient;
  // FileUrlOf has to end in a slash, since the file name is appended directly here and the
  // resource paths are appended the same way below.
  std::wstring url = FileUrlOf(dir.path()) + L"index.html";
  auto browser = driver.Open(client, url);
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
  std::string u = CefString(url).ToString();
  // Two title events are expected. The first comes from the title element, with its entity decoded
  // to "&". The second comes from the inline script, which appends appValue, 6 * 7 = 42, and so
  // proves that js/app.js had already run when the inline script started.
  EXPECT_EQ(LoadEvents(client->Events()),
            (std::vector<std::string>{"loading 1", "address " + u, "start", "title Local & page",
                                      "title Local & page 42", "end 200", "loading 0"}));
  EXPECT_TRUE(client->Has("created"));  // on the UI thread
  EXPECT_EQ(browser->GetMainFrame()->GetURL().ToString(), u);
  EXPECT_NE(GetParent(browser->GetHost()->GetWindowHandle()), nullptr);  // a child window

  std::vector<CefString> urls;
  driver.Control()->GetLoadedUrls(urls);
  std::vector<std::string> loaded;
  for (auto& x : urls) loaded.push_back(x.ToString());
  std::string base = CefString(FileUrlOf(dir.path())).ToString();
  // The list holds the page itself first and then its script and image in document order, with the
  // relative references resolved against the page's folder.
  EXPECT_EQ(loaded, (std::vector<std::string>{u, base + "js/app.js", base + "logo.png"}));
}

TEST(EngineLoad, FailuresReportErrorCodes) {
  struct Case {
    std::wstring url;
    int code;
  } cases[] = {
      {L"file:///C:/no/such/folder/page.html", ERR_FILE_NOT_FOUND},
      {L"http://127.0.0.1:1/", ERR_CONNECTION_REFUSED},
      {L"nosuchscheme://x/", ERR_UNKNOWN_URL_SCHEME},
      {L"refuse://host/page", ERR_ABORTED},  // the handler declines the request
  };
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  class Refuser : public CefSchemeHandlerFactory {
   public:
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         const CefString&, CefRefPtr<CefRequest>) override {
      class No : public CefResourceHandler {
       public:
        bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override {
          // Declining here ends the request before any headers or data are asked for, so the
          // methods below stay empty.
          return false;
        }
        void GetResponseHeaders(CefRefPtr<CefResponse>, int64&, CefString&) override {}
        bool ReadResponse(void*, int, int&, CefRefPtr<CefCallback>) override { return false; }
        void Cancel() override {}
        IMPLEMENT_REFCOUNTING(No)
      };
      return new No;
    }
    IMPLEMENT_REFCOUNTING(Refuser)
  };
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("refuse", "", new Refuser));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = driver.Open(client, L"");
  ASSERT_TRUE(browser);
  // One browser takes the cases in turn, so each must be finished before the next starts. The
  // error event alone is not enough: if the browser were still loading, the next LoadURL could
  // abort that navigation and add events of its own.
  for (auto& c : cases) {
    std::string expected = "error " + std::to_string(c.code) + " " + CefString(c.url).ToString();
    browser->GetMainFrame()->LoadURL(c.url);
    EXPECT_TRUE(driver.PumpUntil([&] { return client->Has(expected); })) << expected;
    EXPECT_TRUE(driver.PumpUntil([&] { return !browser->IsLoading(); }));
  }
  // Checked once after the loop, because the client's events cover all four navigations.
  for (auto& e : client->Events()) EXPECT_NE(e, "start") << "no load starts for failed navigations";
}

TEST(EngineLoad, NewNavigationOrStopAbortsThePendingOne) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  // A handler that never answers keeps the first navigation pending.
  class Hang : public CefSchemeHandlerFactory {
   public:
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                         const CefString&, CefRefPtr<CefRequest>) override {
      ++gHangCreated;
      class Wait : public CefResourceHandler {
       public:
        // Returning true accepts the request, but the callback is never continued, so no response
        // follows and the navigation stays pending until something cancels it.
        bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback>) override { return true; }
        void GetResponseHeaders(CefRefPtr<CefResponse>, int64&, CefString&) override {}
        bool ReadResponse(void*, int, int&, CefRefPtr<CefCallback>) override { return false; }
        void Cancel() override { gHangCancelled = true; }
        IMPLEMENT_REFCOUNTING(Wait)
      };
      return new Wait;
    }
    IMPLEMENT_REFCOUNTING(Hang)
  };
  CefRegisterSchemeHandlerFactory("hang", "", new Hang);
  CefRegisterSchemeHandlerFactory("page", "", new TestSchemeFactory([](auto&, auto&, auto&) {
                                    return Answer{200, "text/html", "<title>second</title>"};
                                  }));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = driver.Open(client, L"hang://slow/");
  ASSERT_TRUE(
      driver.PumpUntil([&] { return gHangCreated == 1; }));  // the request reached its handler
  // Replaces the pending navigation. Because the wait above saw the handler being created, there
  // is a live request to cancel; an earlier call could overtake the request and leave Cancel with
  // nothing to act on.
  browser->GetMainFrame()->LoadURL(L"page://fast/");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("end 200"); }));
  // The abort is reported as code -3 against the old address, while "end 200" belongs to the new
  // one.
  EXPECT_TRUE(client->Has("error -3 hang://slow/"));
  EXPECT_TRUE(client->Has("title second"));
  // Cancel may reach the handler later than the events reach the client, so it is waited for and
  // not checked at once.
  EXPECT_TRUE(driver.PumpUntil([&] { return gHangCancelled.load(); }));

  // Stop aborts a pending load too.
  gHangCancelled = false;
  browser->GetMainFrame()->LoadURL(L"hang://again/");
  ASSERT_TRUE(driver.PumpUntil([&] { return gHangCreated == 2; }));
  browser->StopLoad();
  // Both conditions matter: the error names the stopped address, and the browser must also have
  // left its loading state.
  EXPECT_TRUE(driver.PumpUntil(
      [&] { return client->Has("error -3 hang://again/") && !browser->IsLoading(); }));

  // The frame's source is the document last shown.
  class Source : public CefStringVisitor {
   public:
    void Visit(const CefString& s) override { text = s.ToString(); }
    std::string text;
    IMPLEMENT_REFCOUNTING(Source)
  };
  // Held by a reference here because the text arrives through a later Visit call, while the loop
  // below pumps.
  CefRefPtr<Source> source = new Source;
  browser->GetMainFrame()->GetSource(source.get());
  EXPECT_TRUE(driver.PumpUntil([&] { return !source->text.empty(); }));
  EXPECT_EQ(source->text, "<title>second</title>");
}

TEST(EngineLoad, HistoryBackForwardAndReload) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRefPtr<TestSchemeFactory> pages =
      new TestSchemeFactory([](const std::string& url, auto&, auto&) {
        return Answer{200, "text/html", "<title>" + url.substr(url.rfind('/') + 1) + "</title>"};
      });
  CefRegisterSchemeHandlerFactory("page", "", pages.get());
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = driver.Open(client, L"page://site/a");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("title a"); }));
  browser->GetMainFrame()->LoadURL(L"page://site/b");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("title b") && !browser->IsLoading(); }));
  EXPECT_TRUE(browser->CanGoBack());
  EXPECT_FALSE(browser->CanGoForward());
  browser->GoBack();
  // Waits on the frame's address because "title a" was already recorded by the first visit and
  // would satisfy a wait at once.
  ASSERT_TRUE(driver.PumpUntil([&] {
    return browser->GetMainFrame()->GetURL().ToString() == "page://site/a" && !browser->IsLoading();
  }));
  EXPECT_TRUE(browser->CanGoForward());
  // A reload changes neither address nor title, so a further handler created by the factory is the
  // sign that the page was requested again.
  int before = pages->created;
  browser->Reload();
  ASSERT_TRUE(driver.PumpUntil([&] { return pages->created > before && !browser->IsLoading(); }));
  EXPECT_TRUE(browser->CanGoForward());  // a reload keeps the history
  EXPECT_EQ(pages->createdOffIo.load(), 0);
}

TEST(EngineLoad, IframeGetsItsOwnFrameAndContext) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory(
      "page", "", new TestSchemeFactory([](const std::string& url, auto&, auto&) {
        if (url.find("inner") != std::string::npos)
          return Answer{200, "text/html", "<script>var inner = 1;</script>"};
        return Answer{200, "text/html", "<iframe name=\"child\" src=\"inner.html\"></iframe>"};
      }));
  CefRefPtr<TestClient> client = new TestClient;
  auto browser = driver.Open(client, L"page://site/outer.html");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("end sub 200"); }));
  EXPECT_TRUE(client->Has("start sub child"));
  EXPECT_EQ(browser->GetFrameCount(), 2u);
  auto child = browser->GetFrame(CefString("child"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetURL().ToString(), "page://site/inner.html");
  EXPECT_FALSE(child->IsMain());
  // Compares identifiers and not pointers, so the check does not depend on both calls returning
  // the same frame object.
  EXPECT_EQ(child->GetParent()->GetIdentifier(), browser->GetMainFrame()->GetIdentifier());
  EXPECT_EQ(driver.Eval(browser, L"typeof inner"), "undefined");  // the main frame's context
}
