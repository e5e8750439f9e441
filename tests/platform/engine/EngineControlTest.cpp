// What the test-control interface reads back and raises: settings, command line, schemes,
// cookie store, dialogs, menus, pop-ups, downloads, file dialogs and closing.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>

#include "PageDriver.h"
#include "Win/BoundaryGuard.h"
#include "TestScheme.h"
#include "engine/CefCookie.h"
#include "engine/CefUrlRequest.h"
#include "support/TestSupport.h"

using namespace engine_test;

namespace {

// Answers every request with the same page, whatever the address. The text is captured by value
// because the factory outlives this call.
CefRefPtr<TestSchemeFactory> OnePage(std::string html) {
  return new TestSchemeFactory([html](auto&, auto&, auto&) {
    return Answer{200, "text/html", html};
  });
}

}  // namespace

TEST(EngineControl, RecordsSettingsCommandLineSchemesAndCookieStore) {
  CefRefPtr<TestApp> app = new TestApp;
  // Both hooks are set before the driver exists, because the engine calls them while it starts.
  app->onCommandLine = [](CefRefPtr<CefCommandLine> cl) {
    cl->AppendSwitch("disable-web-security");
    cl->AppendSwitchWithValue("proxy-server", "127.0.0.1:8888");
  };
  app->onSchemes = [](CefRefPtr<CefSchemeRegistrar> r) {
    r->AddCustomScheme("native", false, true, false);
  };
  CefSettings settings;
  settings.locale = "zh-CN";
  settings.cache_path = L"C:\\cache";
  settings.remote_debugging_port = 8079;
  settings.ignore_certificate_errors = 1;
  PageDriver driver(app, settings);
  ASSERT_TRUE(driver.started());
  auto* control = driver.Control();
  std::string text = control->GetSettingsText().ToString();
  // single_process was never set above, so its line shows that fields left at their default are
  // reported too.
  for (const char* line :
       {"locale=zh-CN\n", "cache_path=C:\\cache\n", "remote_debugging_port=8079\n",
        "ignore_certificate_errors=1\n", "single_process=0\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
  std::string cl = control->GetCommandLineString().ToString();
  // The switches must appear side by side and in the order in which the hook added them.
  EXPECT_NE(cl.find(" --disable-web-security --proxy-server=127.0.0.1:8888"), std::string::npos)
      << cl;
  EXPECT_TRUE(CefCommandLine::GetGlobalCommandLine()->HasSwitch("proxy-server"));
  std::vector<CefString> schemes;
  control->GetCustomSchemes(schemes);
  // The three digits are the flags given to AddCustomScheme, in the same order: false, true,
  // false.
  EXPECT_EQ(Texts(schemes), std::vector<std::string>{"native 0 1 0"});

  CefRegisterSchemeHandlerFactory("native", "", OnePage(""));
  std::vector<CefString> factories;
  control->GetSchemeFactories(factories);
  // The text is the scheme, a bar and the domain, which is empty here.
  EXPECT_EQ(Texts(factories), std::vector<std::string>{"native|"});

  CefAddWebPluginDirectory(L"C:\\app\\plugins");
  std::vector<CefString> dirs;
  control->GetPluginDirectories(dirs);
  EXPECT_EQ(Texts(dirs), std::vector<std::string>{"C:\\app\\plugins"});

  auto cookies = CefCookieManager::GetGlobalManager();
  ASSERT_TRUE(cookies);
  cookies->SetStoragePath(L"C:\\app\\cookies", true);
  class Done : public CefCompletionHandler {
   public:
    void OnComplete() override { done = true; }
    // Atomic, so that the flag can be read here whichever thread completes the flush.
    std::atomic<bool> done{false};
    IMPLEMENT_REFCOUNTING(Done)
  };
  CefRefPtr<Done> flushed = new Done;
  cookies->FlushStore(flushed.get());
  EXPECT_TRUE(driver.PumpUntil([&] { return flushed->done.load(); }));
  EXPECT_EQ(control->GetCookieStoragePath().ToString(), "C:\\app\\cookies");
  EXPECT_TRUE(control->GetCookiePersistSessionCookies());
  EXPECT_EQ(control->GetCookieFlushCount(), 1);
}

TEST(EngineControl, DialogsPopupsMenusAndClosing) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "", OnePage("<title>dialogs</title>"));
  CefRefPtr<TestClient> client = new TestClient;
  // Every dialog is accepted, but only a prompt gets text. In the script below confirm therefore
  // gives true and prompt gives "typed", which join to "true/typed".
  client->answerDialog = [](cef_jsdialog_type_t type, CefRefPtr<CefJSDialogCallback> cb) {
    cb->Continue(true, type == JSDIALOGTYPE_PROMPT ? "typed" : "");
  };
  auto browser = driver.Open(client, L"page://site/");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));

  // A page's dialogs wait on the render thread for the host's answer.
  EXPECT_EQ(driver.Eval(browser, L"alert('hi'); confirm('sure?') + '/' + prompt('name?', 'x')"),
            "true/typed");
  // The number is the dialog type: 0 for an alert, 1 for a confirm.
  EXPECT_TRUE(client->Has("dialog 0 hi"));
  EXPECT_TRUE(client->Has("dialog 1 sure?"));
  client->answerDialog = nullptr;  // unhandled: cancel
  // A cancelled prompt returns null to the script, which String turns into the text "null".
  EXPECT_EQ(driver.Eval(browser, L"String(prompt('again?'))"), "null");

  // Pop-ups from the page and from the user ask the life-span handler on the I/O thread.
  driver.Eval(browser, L"window.open('other.html', 'win2')");
  driver.Control()->RaisePopup(browser->GetIdentifier(), L"page://site/user", L"");
  // The two spaces stand around an empty window name. This pop-up was raised second, so the page's
  // own is expected to be recorded by the time it arrives.
  EXPECT_TRUE(driver.PumpUntil([&] { return client->Has("popup page://site/user  io"); }));
  // The page asked for other.html, and the handler sees it resolved against the page's address.
  EXPECT_TRUE(client->Has("popup page://site/other.html win2 io"));

  std::vector<CefString> labels;
  driver.Control()->RaiseContextMenu(browser->GetIdentifier(), 0, labels);
  // The empty label is the separator between the navigation entries and the rest.
  EXPECT_EQ(Texts(labels),
            (std::vector<std::string>{"Back", "Forward", "", "Reload", "View source"}));

  client->handleClose = true;  // the application closes the window itself
  driver.Control()->RaiseClose(browser->GetIdentifier());
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("do-close"); }));
  // Since the client handles the close itself, the browser must stay alive after do-close. It ends
  // only when the window is destroyed below.
  EXPECT_FALSE(client->Has("before-close"));
  // Destroying the parent window takes the browser's child window with it, and that is what leads
  // to before-close.
  DestroyWindow(GetParent(browser->GetHost()->GetWindowHandle()));
  EXPECT_TRUE(driver.PumpUntil([&] { return client->Has("before-close"); }));
}

TEST(EngineControl, PopupOpensABrowserUnlessCancelled) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "", OnePage("<title>page</title>"));
  CefRefPtr<TestClient> client = new TestClient;
  client->cancelPopups = false;
  auto browser = driver.Open(client, L"page://site/");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
  driver.Control()->RaisePopup(browser->GetIdentifier(), L"page://site/popup", L"");
  // The same client serves both browsers, so each event must come twice: once for the opened page
  // and once for the pop-up.
  ASSERT_TRUE(driver.PumpUntil([&] {
    // The list is copied, so begin and end belong to one container even if events are added
    // meanwhile.
    auto e = client->Events();
    return std::count(e.begin(), e.end(), "created") == 2 &&
           std::count(e.begin(), e.end(), "loading 0") == 2;
  }));
}

TEST(EngineControl, DownloadsAndFileDialogs) {
  testing_support::ScratchDir dir;
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "", OnePage("file body"));
  class Downloads : public TestClient, public CefDownloadHandler {
   public:
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>, const CefString& name,
                          CefRefPtr<CefBeforeDownloadCallback> cb) override {
      Add("before-download " + name.ToString());
      // The false means that no Save As dialog is shown, so the download goes straight to the
      // target path.
      cb->Continue(target, false);
    }
    void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                           CefRefPtr<CefDownloadItemCallback>) override {
      Add(item->IsComplete() ? "complete " + std::to_string(item->GetPercentComplete())
                             : "progress");
    }
    std::wstring target;
  };
  CefRefPtr<Downloads> client = new Downloads;
  // The target has to be set before the download is raised, because OnBeforeDownload passes it on.
  client->target = dir / L"saved.txt";
  auto browser = driver.Open(client.get(), L"");
  ASSERT_TRUE(browser);
  driver.Control()->RaiseDownload(browser->GetIdentifier(), L"page://site/files/report.txt", L"");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("complete 100"); }));
  // The suggested name is the last part of the address, report.txt, while the file is saved under
  // the client's own choice, saved.txt.
  EXPECT_TRUE(client->Has("before-download report.txt"));
  EXPECT_EQ(testing_support::ReadFileBytes(dir / L"saved.txt"), "file body");

  class Picked : public CefRunFileDialogCallback {
   public:
    void OnFileDialogDismissed(CefRefPtr<CefBrowserHost>,
                               const std::vector<CefString>& paths) override {
      got = Texts(paths);
      done = true;
    }
    std::vector<std::string> got;
    bool done = false;
    IMPLEMENT_REFCOUNTING(Picked)
  };
  // The answer is laid down before the dialog is asked for, so no real window has to be operated.
  driver.Control()->SetFileDialogAnswer({L"C:\\a.txt", L"C:\\b.txt"});
  CefRefPtr<Picked> picked = new Picked;
  browser->GetHost()->RunFileDialog(FILE_DIALOG_OPEN_MULTIPLE, L"Pick", L"a.txt", {L"text/plain"},
                                    picked.get());
  ASSERT_TRUE(driver.PumpUntil([&] { return picked->done; }));
  EXPECT_EQ(picked->got, (std::vector<std::string>{"C:\\a.txt", "C:\\b.txt"}));
  std::vector<CefString> asked;
  driver.Control()->GetFileDialogs(asked);
  // The parts are the mode (1 for opening several files), the title, the default name and the
  // accepted type.
  EXPECT_EQ(Texts(asked), std::vector<std::string>{"1|Pick|a.txt|text/plain"});
}

TEST(EngineControl, UrlRequestClientRunsOnCreatingThread) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("data2", "", OnePage(std::string(70000, 'z')));
  class Client : public CefURLRequestClient {
   public:
    void OnRequestComplete(CefRefPtr<CefURLRequest> r) override {
      status = r->GetRequestStatus();
      error = r->GetRequestError();
      // Once false it stays false, so a single call on another thread fails the test even if later
      // calls are on the right one.
      onUi = onUi && CefCurrentlyOn(TID_UI);
      done = true;
    }
    void OnUploadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}
    void OnDownloadProgress(CefRefPtr<CefURLRequest>, uint64_t, uint64_t) override {}
    void OnDownloadData(CefRefPtr<CefURLRequest>, const void* data, size_t n) override {
      // Appending lets the 70000 bytes arrive in any number of pieces; only their sum is checked.
      body.append(static_cast<const char*>(data), n);
      onUi = onUi && CefCurrentlyOn(TID_UI);
    }
    std::string body;
    // The starting values match neither case below, so a passing check means that
    // OnRequestComplete has really run.
    int status = -1, error = 1;
    bool onUi = true, done = false;
    IMPLEMENT_REFCOUNTING(Client)
  };
  struct Case {
    const char* url;
    int status, error;
    size_t size;
  } cases[] = {{"data2://x/", UR_SUCCESS, ERR_NONE, 70000},
               {"unknown://x/", UR_FAILED, ERR_UNKNOWN_URL_SCHEME, 0}};
  for (auto& c : cases) {
    auto req = CefRequest::Create();
    req->SetURL(c.url);
    req->SetFlags(UR_FLAG_ALLOW_CACHED_CREDENTIALS);
    CefRefPtr<Client> client = new Client;
    auto r = CefURLRequest::Create(req, client.get());
    // Even an unknown scheme yields a request object. The failure arrives later through
    // OnRequestComplete, with an empty body.
    ASSERT_TRUE(r);
    ASSERT_TRUE(driver.PumpUntil([&] { return client->done; })) << c.url;
    EXPECT_EQ(client->status, c.status) << c.url;
    EXPECT_EQ(client->error, c.error) << c.url;
    EXPECT_EQ(client->body.size(), c.size) << c.url;
    EXPECT_TRUE(client->onUi) << c.url;
  }
}

TEST(EngineControl, ShutdownWhileAPageWaitsForADialogReturns) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  CefRegisterSchemeHandlerFactory("page", "", OnePage("<title>waiting</title>"));
  CefRefPtr<TestClient> client = new TestClient;
  // Keeping the callback without calling Continue leaves the page's alert open, and its render
  // thread waiting.
  CefRefPtr<CefJSDialogCallback> held;  // the host never answers
  client->answerDialog = [&](cef_jsdialog_type_t, CefRefPtr<CefJSDialogCallback> cb) { held = cb; };
  auto browser = driver.Open(client, L"page://site/");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
  // Eval would wait for the script's result, and this script cannot finish, so it is started
  // without waiting.
  browser->GetMainFrame()->ExecuteJavaScript("alert('blocked')", "", 0);
  ASSERT_TRUE(driver.PumpUntil([&] { return held != nullptr; }));
  CefShutdown();  // the render thread gives up waiting instead of blocking the shutdown
  // Getting this far is the whole check: if the shutdown were blocked, the test would hang rather
  // than fail an assertion.
  SUCCEED();
}

// No exception crosses the engine's C interface: a hook that throws is stopped where the engine
// calls it, and the engine starts without what the hook would have done.
namespace {
// The sink is a plain function pointer and cannot carry a capture, so the lines are gathered in a
// global.
std::vector<std::string> gBoundaryLines;
void CollectBoundaryLine(const std::string& line) { gBoundaryLines.push_back(line); }
}  // namespace

TEST(EngineControl, AnApplicationHookThatThrowsIsStoppedWhereTheEngineCallsIt) {
  CefRefPtr<TestApp> app = new TestApp;
  app->onCommandLine = [](CefRefPtr<CefCommandLine>) { throw std::runtime_error("hook failed"); };
  gBoundaryLines.clear();
  // The sink is in place only while the driver is constructed, because the engine calls the hook
  // during its start.
  win::SetBoundaryLogSink(&CollectBoundaryLine);
  PageDriver driver(app);
  win::SetBoundaryLogSink(nullptr);
  EXPECT_TRUE(driver.started());
  // Exactly one line is expected: the name of the engine's callback, then the text of the
  // exception.
  EXPECT_EQ(gBoundaryLines,
            std::vector<std::string>{"on_before_command_line_processing: hook failed"});
}

TEST(EngineControl, ThrowingTasksDoNotStopTheEngineThreads) {
  std::atomic<int> ran{0};  // outlives the engine's threads
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  class Task : public CefTask {
   public:
    explicit Task(std::function<void()> f) : f_(std::move(f)) {}
    void Execute() override { f_(); }

   private:
    std::function<void()> f_;
    IMPLEMENT_REFCOUNTING(Task)
  };
  // Each thread gets a throwing task and then a counting one. The count reaches 3 only if all
  // three threads go on working after the exception.
  for (CefThreadId id : {TID_UI, TID_IO, TID_RENDERER}) {
    ASSERT_TRUE(CefPostTask(id, new Task([] { throw std::runtime_error("task failed"); }))) << id;
    ASSERT_TRUE(CefPostTask(id, new Task([&] { ++ran; }))) << id;
  }
  EXPECT_TRUE(driver.PumpUntil([&] { return ran == 3; }));
}
