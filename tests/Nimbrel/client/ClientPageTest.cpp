// The plug-in's client in a page of the stand-in engine, with "public\ajax.js": against the
// plug-in library behind the framework's `native` scheme, typed values of every kind and
// callbacks into the page; against a recording scheme of the test host, the contract between
// the client and the handler table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>
#include <wrl/client.h>

#include <map>
#include <set>

#include "RecordingScheme.h"
#include "Text/Utf.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "crypto/AesString.h"
#include "crypto/KeyTexts.h"
#include "methods/WebMethods.h"
#include "native/MainThreadWnd.h"
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "platform/engine/PageDriver.h"
#include "platform/engine/TestScheme.h"
#include "public/base/Http/HttpFixture.h"
#include "support/NativeClient.h"
#include "support/TestSupport.h"

using namespace pluginhost;

namespace {

// A page with "public\ajax.js", served by the test's "page" scheme.
class PageFixture : public ::testing::Test {
 protected:
  // A failed assertion here ends only this helper. It still counts as a fatal failure of the
  // calling `SetUp`, so the test body is skipped while `TearDown` runs, possibly with no browser.
  void OpenPage(CefRefPtr<engine_test::TestClient> pageClient) {
    ASSERT_TRUE(driver.started());
    const std::string ajax =
        testing_support::ReadFileBytes(testing_support::ExeDir() + L"public\\ajax.js");
    ASSERT_FALSE(ajax.empty());
    // The factory outlives this function, so its lambda holds its own copy of the script text
    // instead of a reference to the local.
    CefRegisterSchemeHandlerFactory(
        "page", "",
        new engine_test::TestSchemeFactory(
            [ajax](const std::string& url, const std::string&, const std::string&) {
              // Any address containing "ajax.js" gets the script; every other one gets the HTML,
              // whose script tag then causes the second request.
              if (url.find("ajax.js") != std::string::npos) {
                return engine_test::Answer{200, "application/javascript", ajax};
              }
              return engine_test::Answer{200, "text/html",
                                         "<html><script src=\"ajax.js\"></script></html>"};
            }));
    client = pageClient;
    browser = driver.Open(client, L"page://site/index.html");
    ASSERT_TRUE(browser);
    // Opening returns before the page is ready. Script evaluated before the client has noted
    // "loading 0" could run without `ajax.js`.
    ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("loading 0"); }));
    // Proves that `ajax.js` was served and executed; the scripts built on `kLoad` begin by calling
    // `nrequire`.
    ASSERT_EQ(Eval(L"typeof nrequire"), "function");
  }
  std::string Eval(const std::wstring& code) { return driver.Eval(browser, code); }

  // Declared first and therefore destroyed last, after the references to the browser and its
  // client have been dropped.
  engine_test::PageDriver driver;
  CefRefPtr<engine_test::TestClient> client;
  CefRefPtr<CefBrowser> browser;
};

// Pages whose `native` requests go to the framework's scheme and its plug-in loading.
class ClientPage : public PageFixture {
 protected:
  // The main-thread window exists before the scheme is registered and is freed after the scheme is
  // shut down, so it is there for as long as the scheme is in use. The page opens last because its
  // requests need both.
  void SetUp() override {
    native::MakeMainThreadWindow();
    ASSERT_TRUE(native::RegisterNativeSchemeFactory());
    OpenPage(new testing_support::NativeClient);
  }
  void TearDown() override {
    // Null when `OpenPage` stopped early; there is then nothing to close, but the scheme and the
    // window still have to go.
    if (browser) {
      browser->GetHost()->CloseBrowser(true);
      // `CloseBrowser` only starts the closing. Messages are pumped until the client has seen
      // "before-close", so the scheme is not shut down under a live browser.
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
    // Null leaves the request to the engine's usual handling, so the page itself and `ajax.js`
    // still come from the "page" scheme.
    if (!native::IsNativeHttpForm(request->GetURL().ToWString())) return nullptr;
    return factory_->Create(browser, frame, "native", request);
  }

 private:
  CefRefPtr<CefSchemeHandlerFactory> factory_;
};

class ClientContract : public PageFixture {
 protected:
  void SetUp() override { OpenPage(new RecordingClient(scheme.Factory())); }
  // `scheme` takes the address of `hop`, so `hop` must be declared before it: it is constructed
  // first and destroyed last.
  MainThreadHop hop;
  RecordingScheme scheme{&hop};
};

// Put in front of the scripts that use the plug-in. Declaring `n` with `var` lets several
// evaluations in one page repeat it without an error.
constexpr wchar_t kLoad[] = L"var n = nrequire('https://native://public://Nimbrel.dll');";

// A folder as a script string's content (backslashes doubled).
std::wstring ScriptPath(const std::wstring& folder) {
  // The folder `C:\tmp` becomes `C:\\tmp`; undoubled, the script would read `\t` as a tab.
  std::wstring out;
  for (wchar_t c : folder) out += c == L'\\' ? std::wstring(L"\\\\") : std::wstring(1, c);
  return out;
}

// The arguments and the description a shell link was saved with.
std::pair<std::wstring, std::wstring> LinkTexts(const std::wstring& linkFile) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Microsoft::WRL::ComPtr<IShellLinkW> link;
  Microsoft::WRL::ComPtr<IPersistFile> file;
  // The "?" marks a link that could not be created or loaded: if any step below fails, the caller
  // gets "?" instead of the empty texts that a link without arguments would give.
  wchar_t args[MAX_PATH] = L"?", desc[MAX_PATH] = L"?";
  if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&link))) &&
      SUCCEEDED(link.As(&file)) && SUCCEEDED(file->Load(linkFile.c_str(), STGM_READ))) {
    link->GetArguments(args, MAX_PATH);
    link->GetDescription(desc, MAX_PATH);
  }
  return {args, desc};
}

}  // namespace

TEST_F(ClientPage, MembersOfEveryAnswerKindGiveTypedValues) {
  // Arithmetic and `===` expose the type, which joined text alone would hide: 2.5 + 1 gives 3.5,
  // whereas the text "2.5" would give "2.51". The last entry is the message of the error that
  // `KQAccount.config` throws into the script.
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
    try { n.KQAccount.config('a', 'b'); } catch (e) { r.push(e.message); }
    r.join('|');
  )");
  // The area code is set as '44' and reads back as the text 440000. The stored 0 reads back as
  // undefined, unlike the other stored values.
  EXPECT_EQ(result,
            "boolean:true|string:440000|3.5|{\"a\":[1,2]}|x|true|true|"
            "{\"a\":\"1\",\"b\":\"\xE4\xB8\xAD\"}|true|true|true|number|-41|5|2024-3-5 12|true|"
            "a b\xE4\xB8\xAD|2|true|server error: "
            "KQAccount\xE4\xB8\x8D\xE5\x8F\xAF\xE7\x94\xA8\xEF\xBC\x81");
}

TEST_F(ClientPage, CallbacksArriveInThePage) {
  // The encrypted text is a function with a tab and a line break in it. The page callback expects
  // 42, so the function has to be decrypted, called, and its result passed on, not its source.
  const std::string hex =
      crypto::AesEncryptString("function () {\treturn 6 * 7;\r\n}", crypto::keys::kScriptAesKey,
                               crypto::kAesPadLength, crypto::kAes128);
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"n.evalEncryptScript('" + text::Utf8ToWide(hex) +
                 L"', function (v) { window.evaluated = v; })"),
            "true");
  // The call has already answered "true"; the value comes separately. Until then `String` gives
  // "undefined", so polling is harmless.
  EXPECT_TRUE(driver.PumpUntil([&] { return Eval(L"String(window.evaluated)") == "42"; }));

  // Set before the script asks for the dialog, so that an answer is waiting when it opens.
  driver.Control()->SetFileDialogAnswer({L"C:\\a.txt", L"C:\\b.txt"});
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"n.runFileDialog('openm', 'T', 'a.txt', '.txt;.csv', "
                                       L"function (p) { window.chosen = p; })"),
            "true");
  // The empty text stands for "not called yet", which avoids calling `join` on an undefined value.
  EXPECT_TRUE(driver.PumpUntil([&] {
    return Eval(L"window.chosen ? window.chosen.join('+') : ''") == "C:\\a.txt+C:\\b.txt";
  }));
  std::vector<CefString> dialogs;
  driver.Control()->GetFileDialogs(dialogs);
  ASSERT_EQ(dialogs.size(), 1u);
  // Title and file name arrive unchanged, while the page's filter '.txt;.csv' arrives with a comma
  // between its parts.
  EXPECT_EQ(dialogs[0].ToString(), "1|T|a.txt|.txt,.csv");
}

// The check runs both ways: what the client sends must be in the table, and each row must be sent
// or not as its `clientMember` says. A method added on one side only therefore fails here.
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
  // A floor against a walk that stops early and would leave little to compare; it is no exact
  // count, so new members do not break it.
  EXPECT_GT(std::stoi(visited), 100);

  std::map<std::wstring, std::set<std::wstring>> sent;
  // Argument names are merged over all calls of a method, since a single call may leave out
  // optional ones, and a callback may be sent only in the pass that supplies functions.
  for (auto& [method, names] : scheme.Recorded()) sent[method].insert(names.begin(), names.end());
  std::map<std::wstring, const nimbrel::plugin::MethodRow*> rows;
  // The map points into the table instead of copying its rows, so those rows have to stay alive
  // through the loops below.
  for (const auto& row : nimbrel::methods::WebMethodRows()) rows[row.name] = &row;

  for (auto& [method, names] : sent) {
    auto it = rows.find(method);
    // Fatal, because the iterator is dereferenced right after; the end iterator must not get that
    // far.
    ASSERT_NE(it, rows.end()) << "the client sends " << text::WideToUtf8(method)
                              << ", which the table lacks";
    std::set<std::wstring> declared;
    for (int i = 0; i < it->second->ArgCount(); ++i) {
      declared.insert(it->second->args[size_t(i)].name);
    }
    // Equality of sets: a name the client never sends fails just as one the table does not
    // declare, while order plays no part.
    EXPECT_EQ(names, declared) << text::WideToUtf8(method);
  }
  for (auto& [name, row] : rows) {
    // Catches both a row marked as a client member that the walk never reached and a row marked as
    // having none that was sent after all.
    EXPECT_EQ(sent.count(name) == 1, row->clientMember)
        << text::WideToUtf8(name)
        << (row->clientMember ? " has no client member" : " should have none");
    EXPECT_NE(row->handler, nullptr) << text::WideToUtf8(name) << " has no handler";
  }
}

// One member of each group over outside modules, from page script: typed answers, with the
// application repository's double in the shared service folder under a system drive of the
// test's own and no other module present.
TEST_F(ClientPage, BridgeMembersAnswerTypedValues) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(win::CreateFolderTree(dir / L"Tamberk\\ZQEnvUpdate"));
  ASSERT_TRUE(
      testing_support::CopyFake(L"KQAppRepo.dll", dir / L"Tamberk\\ZQEnvUpdate\\KQAppRepo.dll"));
  // The variable belongs to the whole process, so the old value is kept and put back straight
  // after the script, before the expectation is checked.
  const std::wstring savedDrive = testing_support::EnvVar(L"SYSTEMDRIVE");
  // The scratch path ends in a backslash, which is cut off because a system drive is written
  // without one, as in "C:".
  const std::wstring drive = dir.path().substr(0, dir.path().size() - 1);
  ::SetEnvironmentVariableW(L"SYSTEMDRIVE", drive.c_str());
  const std::string result = Eval(std::wstring(kLoad) +
                                  LR"(
    var r = [n.appRepo.enable, n.appRepo.add('p1', '1.0', 'D:\\p1', {name: 'N'}),
      JSON.stringify(n.appRepo.pidList), n.appRepo.query('p1').name, n.appRepo.query('p0') === null,
      typeof n.kwb.version, n.kwb.existApp('a1') === null, JSON.stringify(n.kwb.getAllAddApps()),
      n.hotGather.enable, n.KQAccount.enable, n.webform.enable,
      n.webform.modal('u', 0, 0, function () {})];
    r.join('|');
  )");
  ::SetEnvironmentVariableW(L"SYSTEMDRIVE", savedDrive.c_str());
  // With no module present the `kwb` members still give typed values: a string, null and an empty
  // list. The final false is the modal form refused for its size of 0 by 0.
  EXPECT_EQ(result, "true|true|[\"p1\"]|N|true|string|true|[]|false|false|false|false");
}

// A few of the methods on the machine from page script: typed values (a size beyond 32 bits
// arrives as a number), Chinese texts, and a job's completion called back into the page.
TEST_F(ClientPage, MachineMethodsAnswerPageScript) {
  testing_support::ScratchDir dir;
  {
    // The handle shares nothing, so it is closed at the end of this block, before the script asks
    // about the file.
    win::UniqueFile big(::CreateFileW((dir / L"big.bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr));
    LARGE_INTEGER size{};
    // 5 << 30 is 5368709120 bytes; cut to 32 bits it would read as 1073741824, so a narrowed size
    // shows in the result.
    size.QuadPart = 5ll << 30;
    // Moving the pointer and setting the end there gives the file its size without writing 5 GiB
    // of data.
    ASSERT_TRUE(::SetFilePointerEx(big.get(), size, nullptr, FILE_BEGIN) &&
                ::SetEndOfFile(big.get()));
  }
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"zh.txt", "\xE7\xA8\x8E\xE5\x8A\xA1"));
  // Windows writes a new INI file in the system's ANSI code page, so the section name survives
  // only where that page contains this character.
  ASSERT_TRUE(::WritePrivateProfileStringW(L"节", L"k", L"v", (dir / L"a.ini").c_str()));
  ASSERT_TRUE(testing_support::CopyFake(L"FakeInstaller.exe", dir / L"Tool.exe"));
  // The 38 is the length of a GUID in braces: 32 digits, 4 hyphens and 2 braces. The installer's
  // outcome is not among these values because it arrives later through the callback.
  EXPECT_EQ(Eval(std::wstring(kLoad) + L"var P = '" + ScriptPath(dir.path()) + LR"(';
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

// Optional arguments a page leaves out are not sent, so each method reads them as absent (as if
// the page had passed nothing), never as the text "undefined": a download without an MD5 is kept,
// a program starts without parameters and in its own folder, a missing INI key reads empty, a
// link gets no arguments and no description.
TEST_F(ClientPage, ArgumentsThePageLeavesOutArriveAbsent) {
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"a.ini", "[S]\r\nk=v\r\n"));
  ASSERT_TRUE(win::CreateFolderTree(dir / L"tool"));
  ASSERT_TRUE(testing_support::CopyFake(L"recorder.exe", dir / L"tool\\run.exe"));
  // The unique name keeps this download apart from those of other tests; the 1000 in the path is
  // the size expected of the saved file.
  const std::wstring url = http_test::HttpUrl(L"/file/1000/" + http_test::UniqueName(L"client"));
  // Passing `undefined` explicitly, as the download does, must count as leaving the argument out.
  // The missing INI key goes through `JSON.stringify` so that an empty text shows as two quotes.
  EXPECT_EQ(
      Eval(std::wstring(kLoad) + L"var P = '" + ScriptPath(dir.path()) + L"', U = '" + url + LR"(';
    var r = [JSON.stringify(n.getIniValue(P + 'a.ini', 'S', 'missing')),
      n.getIniValue(P + 'a.ini', 'S', 'k'), n.createProcess('open', P + 'tool\\run.exe'),
      n.execAndWait(P + 'tool\\run.exe'), n.shellExecute('open', P + 'tool\\run.exe'),
      n.createLink(P + 'l.lnk', P + 'tool\\run.exe'),
      n.download(U, P + 'd.bin', undefined, undefined, function (v) { window.downloaded = v; })];
    r.join('|');
  )"),
      "\"\"|v|true|true|true|true|true");
  std::string done;
  EXPECT_TRUE(driver.PumpUntil([&] {
    done = Eval(L"window.downloaded ? JSON.stringify(window.downloaded) : ''");
    return !done.empty();
  }));
  EXPECT_NE(done.find("\"success\":true"), std::string::npos) << done;
  // The full file is still in place after the reported success, so the absent MD5 was not taken
  // for a mismatch.
  EXPECT_EQ(testing_support::ReadFileBytes(dir / L"d.bin").size(), 1000u);

  std::vector<std::string> started;
  // Three calls start the program: `createProcess`, `execAndWait` and `shellExecute`. Two of them
  // need not wait for it, so the journal is polled until all three lines are there.
  EXPECT_TRUE(driver.PumpUntil([&] {
    started = testing_support::JournalLines(dir / L"tool\\", L"Recorder");
    return started.size() == 3;
  }));
  const std::string folder = text::WideToUtf8(dir / L"tool");
  EXPECT_THAT(started, ::testing::Contains("run.exe||" + folder));  // createProcess
  // The field between the bars holds the parameters. A start with the text "undefined" would give
  // "run.exe|undefined|" and fail this prefix check.
  for (const std::string& line : started) EXPECT_EQ(line.rfind("run.exe||", 0), 0u) << line;
  // Two empty texts also prove that the link was saved and could be loaded, since a failure would
  // give "?" for both.
  EXPECT_EQ(LinkTexts(dir / L"l.lnk"), std::make_pair(std::wstring(), std::wstring()));
}
