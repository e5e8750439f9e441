// The plug-in's client in a page of the stand-in engine, with "public\ajax.js": against the
// plug-in library behind the framework's `native` scheme, typed values of every kind and
// callbacks into the page; against a recording scheme of the test host, the contract between
// the client and the handler table.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <set>

#include "RecordingScheme.h"
#include "Text/Utf.h"
#include "Win/Handle.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "methods/WebMethods.h"
#include "native/MainThreadWnd.h"
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "platform/engine/PageDriver.h"
#include "platform/engine/TestScheme.h"
#include "support/TestSupport.h"

using namespace pluginhost;

namespace {

// The browser frame's routing of the engine's canonical "https://native//" form to the
// framework's scheme.
class NativeClient : public engine_test::TestClient {
 public:
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override {
    if (!native::IsNativeHttpForm(request->GetURL().ToWString())) return nullptr;
    return native::CreateNativeSchemeHandler(browser, frame, request);
  }
};

// A page with "public\ajax.js", served by the test's "page" scheme.
class PageFixture : public ::testing::Test {
 protected:
  void OpenPage(CefRefPtr<engine_test::TestClient> pageClient) {
    ASSERT_TRUE(driver.started());
    const std::string ajax =
        testing_support::ReadFileBytes(testing_support::ExeDir() + L"public\\ajax.js");
    ASSERT_FALSE(ajax.empty());
    CefRegisterSchemeHandlerFactory(
        "page", "",
        new engine_test::TestSchemeFactory(
            [ajax](const std::string& url, const std::string&, const std::string&) {
              if (url.find("ajax.js") != std::string::npos) {
                return engine_test::Answer{200, "application/javascript", ajax};
              }
              return engine_test::Answer{200, "text/html",
                                         "<html><script src=\"ajax.js\"></script></html>"};
            }));
    client = pageClient;
    browser = driver.Open(client, L"page://site/index.html");
    ASSERT_TRUE(browser);
    ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
    ASSERT_EQ(Eval(L"typeof nrequire"), "function");
  }
  std::string Eval(const std::wstring& code) { return driver.Eval(browser, code); }

  engine_test::PageDriver driver;
  CefRefPtr<engine_test::TestClient> client;
  CefRefPtr<CefBrowser> browser;
};

// Pages whose `native` requests go to the framework's scheme and its plug-in loading.
class ClientPage : public PageFixture {
 protected:
  void SetUp() override {
    native::MakeMainThreadWindow();
    ASSERT_TRUE(native::RegisterNativeSchemeFactory());
    OpenPage(new NativeClient);
  }
  void TearDown() override {
    if (browser) {
      browser->GetHost()->CloseBrowser(true);
      driver.PumpUntil([&] { return client->Has("before-close"); });
    }
    native::ShutdownNativeScheme();
    native::FreeMainThreadWindow();
  }
};

// Pages whose `native` requests go to the test host's scheme, which only records the calls.
class RecordingClient : public engine_test::TestClient {
 public:
  explicit RecordingClient(CefRefPtr<CefSchemeHandlerFactory> factory) : factory_(factory) {}
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                   CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override {
    if (!native::IsNativeHttpForm(request->GetURL().ToWString())) return nullptr;
    return factory_->Create(browser, frame, "native", request);
  }

 private:
  CefRefPtr<CefSchemeHandlerFactory> factory_;
};

class ClientContract : public PageFixture {
 protected:
  void SetUp() override { OpenPage(new RecordingClient(scheme.Factory())); }
  MainThreadHop hop;
  RecordingScheme scheme{&hop};
};

constexpr wchar_t kLoad[] = L"var n = nrequire('https://native://public://Nimbrel.dll');";

}  // namespace

TEST_F(ClientPage, MembersOfEveryAnswerKindGiveTypedValues) {
  const std::string result = Eval(std::wstring(kLoad) +
                                  LR"(
    n.debugMode = true;
    n.areacode = '44';
    n.memStore.set('f', 2.5);
    n.memStore.set('o', {a: [1, 2]});
    n.memStore.set('s', 'x');
    n.memStore.set('b', true);
    n.memStore.set('z', 0);
    var t = Ajax('https://native://public://nimbrel_typed_plugin.dll/kinds');
    var d = t.requestSync('DateTime', '', {});
    var r = [typeof n.debugMode + ':' + n.debugMode, typeof n.areacode + ':' + n.areacode,
      n.memStore.get('f') + 1, JSON.stringify(n.memStore.get('o')), n.memStore.get('s'),
      n.memStore.get('b') === true, n.memStore.get('z') === undefined,
      JSON.stringify(n.getUrlParams('http://h/?a=1&b=%E4%B8%AD')),
      n.log('from the page') === undefined, n.httpConfig({timeout: 60000}) === true,
      n.httpConfig() === false, typeof n.window.box().width,
      t.requestSync('Integer', '', {}) + 1, t.requestSync('Float', '', {}) * 2,
      d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate() + ' ' + d.getHours(),
      t.requestSync('Boolean', '', {}) === true, t.requestSync('Text', '', {}),
      t.requestSync('Json', '', {}).a[1], t.requestSync('Empty', '', {}) === undefined];
    try { n.appRepo['delete']('p'); } catch (e) { r.push(e.message); }
    r.join('|');
  )");
  EXPECT_EQ(result,
            "boolean:true|string:440000|3.5|{\"a\":[1,2]}|x|true|true|"
            "{\"a\":\"1\",\"b\":\"\xE4\xB8\xAD\"}|true|true|true|number|-41|5|2024-3-5 12|true|"
            "a b\xE4\xB8\xAD|2|true|[methods] not found [AppRepoDelete] method!");
}

TEST_F(ClientPage, CallbacksArriveInThePage) {
  const std::string hex =
      crypto::AesEncryptString("function () {\treturn 6 * 7;\r\n}", crypto::keys::kScriptAesKey,
                               crypto::kAesPadLength, crypto::kAes128);
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"n.evalEncryptScript('" + text::Utf8ToWide(hex) +
                 L"', function (v) { window.evaluated = v; })"),
            "true");
  EXPECT_TRUE(driver.PumpUntil([&] { return Eval(L"String(window.evaluated)") == "42"; }));

  driver.Control()->SetFileDialogAnswer({L"C:\\a.txt", L"C:\\b.txt"});
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"n.runFileDialog('openm', 'T', 'a.txt', '.txt;.csv', "
                                       L"function (p) { window.chosen = p; })"),
            "true");
  EXPECT_TRUE(driver.PumpUntil([&] {
    return Eval(L"window.chosen ? window.chosen.join('+') : ''") == "C:\\a.txt+C:\\b.txt";
  }));
  std::vector<CefString> dialogs;
  driver.Control()->GetFileDialogs(dialogs);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].ToString(), "1|T|a.txt|.txt,.csv");
}

TEST_F(ClientContract, EveryMethodTheClientSendsIsInTheTableWithTheSameArgumentNames) {
  // Calls every function member twice (texts, then functions), reads every property and sets
  // every accessor, in every sub-object.
  const std::string visited = Eval(std::wstring(kLoad) +
                                   LR"(
    var count = 0, f = function () {};
    function visit(obj, depth) {
      var names = Object.getOwnPropertyNames(obj);
      for (var i = 0; i < names.length; i++) {
        var d = Object.getOwnPropertyDescriptor(obj, names[i]);
        if (names[i] === '_enable') continue;
        if (d.get) { try { d.get.call(obj); } catch (e) {} count++; }
        if (d.set) { try { d.set.call(obj, 'v'); } catch (e) {} count++; }
        if (d.get || d.set) continue;
        if (typeof d.value === 'function') {
          try { d.value.apply(obj, ['a1', 'a2', 'a3', 'a4', 'a5', 'a6']); } catch (e) {}
          try { d.value.apply(obj, [f, f, f, f, f, f]); } catch (e) {}
          count++;
        } else if (d.value && typeof d.value === 'object' && depth < 3) {
          visit(d.value, depth + 1);
        }
      }
    }
    visit(n, 0);
    n.hotGather._enable = true;  // tracking sends only once the module was found enabled
    n.hotGather.track('theme', {a: 1});
    String(count);
  )");
  EXPECT_GT(std::stoi(visited), 100);

  std::map<std::wstring, std::set<std::wstring>> sent;
  for (auto& [method, names] : scheme.Recorded()) sent[method].insert(names.begin(), names.end());
  std::map<std::wstring, const nimbrel::plugin::MethodRow*> rows;
  for (const auto& row : nimbrel::methods::WebMethodRows()) rows[row.name] = &row;

  for (auto& [method, names] : sent) {
    auto it = rows.find(method);
    ASSERT_NE(it, rows.end()) << "the client sends " << text::WideToUtf8(method)
                              << ", which the table lacks";
    std::set<std::wstring> declared;
    for (int i = 0; i < it->second->ArgCount(); ++i) {
      declared.insert(it->second->args[size_t(i)].name);
    }
    EXPECT_EQ(names, declared) << text::WideToUtf8(method);
  }
  for (auto& [name, row] : rows) {
    EXPECT_EQ(sent.count(name) == 1, row->clientMember)
        << text::WideToUtf8(name)
        << (row->clientMember ? " has no client member" : " should have none");
  }
}

// A few of the methods on the machine from page script: typed values (a size beyond 32 bits
// arrives as a number), Chinese texts, and a job's completion called back into the page.
TEST_F(ClientPage, MachineMethodsAnswerPageScript) {
  testing_support::ScratchDir dir;
  {
    win::UniqueFile big(::CreateFileW((dir / L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr));
    LARGE_INTEGER size{};
    size.QuadPart = 5ll << 30;
    ASSERT_TRUE(::SetFilePointerEx(big.get(), size, nullptr, FILE_BEGIN) &&
                ::SetEndOfFile(big.get()));
  }
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"zh.txt", "\xE7\xA8\x8E\xE5\x8A\xA1"));
  ASSERT_TRUE(::WritePrivateProfileStringW(L"节", L"k", L"v", (dir / L"a.ini").c_str()));
  ASSERT_TRUE(testing_support::CopyFake(L"FakeInstaller.exe", dir / L"Tool.exe"));
  std::wstring folder;
  for (wchar_t c : dir.path()) folder += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"var P = '" + folder + LR"(';
    var r = [n.fileExists(P + 'big.bin'), n.getFileSize(P + 'big.bin'),
      typeof n.getFileSize(P + 'big.bin'), n.getFileStr(P + 'zh.txt', true),
      JSON.stringify(n.getIniSections(P + 'a.ini')), n.createGUID().length,
      typeof n.getOSInfo().version];
    n.silentInstall(P + 'Tool.exe', '/per=100', null, function (v) { window.installed = v; });
    r.join('|');
  )"),
            "true|5368709120|number|\xE7\xA8\x8E\xE5\x8A\xA1|[\"\xE8\x8A\x82\"]|38|number");
  EXPECT_TRUE(driver.PumpUntil([&] {
    return Eval(
               L"window.installed ? window.installed.success + ':' + window.installed.message : "
               L"''") == "true:\xE5\xAE\x89\xE8\xA3\x85\xE7\xBB\x93\xE6\x9D\x9F";
  }));
}
