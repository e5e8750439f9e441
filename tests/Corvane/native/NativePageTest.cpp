// A page in the stand-in engine reaches a plug-in through the `native` scheme: the page itself
// comes through the scheme factory, the page's synchronous XMLHttpRequest to
// "https://native://public://<plug-in>.dll/methods" through the browser's resource routing, and
// the plug-in calls page functions back (a text full of quotes, backslashes and line breaks; the
// paths of a file dialog).
#include <gtest/gtest.h>

#include "SchemeFixture.h"
#include "native/MainThreadWnd.h"
#include "native/NativePath.h"
#include "native/WebNativeScheme.h"
#include "platform/engine/PageDriver.h"
#include "support/NativeClient.h"
#include "support/TestSupport.h"

using engine_test::PageDriver;
using testing_support::NativeClient;

namespace {

constexpr char kPage[] = R"(<html><head><title>start</title></head><body><script>
var expected = 'he said "it\'s"\\ C:\\dir\\a.txt\r\nline2\t\u2028 <' + '/script>';
function onNative(text, n, flag, obj) {
  document.title = (text === expected ? 'callback ok' : 'callback bad ' + escape(text)) +
      ' ' + n + ' ' + flag + ' ' + obj.x;
}
function onFiles(paths) { document.title = 'files ' + paths; }
function call(method, text) {
  var x = new XMLHttpRequest();
  x.open(method, 'https://native://public://native_test_plugin.dll/methods', false);
  if (text) x.setRequestHeader('text', text);
  x.send();
  return x.status + ' ' + x.responseText;
}
document.title = 'sync ' + call('Echo', 'hello');
</script></body></html>)";

}  // namespace

TEST(NativePage, PageCallsAPluginSynchronouslyAndIsCalledBack) {
  PageDriver driver;
  ASSERT_TRUE(driver.started());
  native::MakeMainThreadWindow();
  ASSERT_TRUE(native::RegisterNativeSchemeFactory());
  testing_support::ScratchDir dir;
  ASSERT_TRUE(testing_support::WriteFileBytes(dir / L"page.html", kPage));

  CefRefPtr<NativeClient> client = new NativeClient;
  auto browser = driver.Open(client, scheme_test::DriveUrl(dir / L"page.html"));
  ASSERT_TRUE(browser);
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("title sync 200 hello"); }));

  EXPECT_EQ(driver.Eval(browser, L"call('Call')"), "200 called");
  ASSERT_TRUE(
      driver.PumpUntil([&] { return client->Has("title callback ok 1099511627776 true 1"); }));
  std::vector<CefString> scripts;
  driver.Control()->GetExecutedScripts(scripts);
  for (auto& s : scripts) EXPECT_NE(s.ToString().rfind("error", 0), 0u) << s.ToString();

  driver.Control()->SetFileDialogAnswer({L"C:\\a.txt", L"C:\\b.csv"});
  EXPECT_EQ(driver.Eval(browser, L"call('Dialog')"), "200 dialog");
  ASSERT_TRUE(driver.PumpUntil([&] { return client->Has("title files C:\\a.txt;C:\\b.csv"); }));
  std::vector<CefString> dialogs;
  driver.Control()->GetFileDialogs(dialogs);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].ToString(), "1|Pick|a.txt|.txt,.csv");

  browser->GetHost()->CloseBrowser(true);
  driver.PumpUntil([&] { return client->Has("before-close"); });
  native::ShutdownNativeScheme();
}
