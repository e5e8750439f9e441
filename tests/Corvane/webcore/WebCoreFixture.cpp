/*
 * Finds web-core forms through their windows, and holds a page's answer back on a Win32 event
 * until a test sets it or the wait runs out.
 */
#include "WebCoreFixture.h"

#include "engine/CefApp.h"
#include "platform/engine/TestScheme.h"
#include "webcore/WebCoreMessages.h"

namespace webcore_test {
namespace {

BOOL CALLBACK Collect(HWND h, LPARAM p) {
  if (webcore::TFrmBaseWebCore* form = webcore::TFrmBaseWebCore::FromHandle(h))
    reinterpret_cast<std::vector<webcore::TFrmBaseWebCore*>*>(p)->push_back(form);
  // Goes on past windows that are no web-core form; FALSE would end the enumeration there.
  return TRUE;
}

// A page answer may wait this long for the test at most (a hang ends, not the test run).
constexpr DWORD kSlowAnswerLimitMs = 20000;

}  // namespace

webcore::TFrmBaseWebCore* FormOf(HWND hwnd) {
  return reinterpret_cast<webcore::TFrmBaseWebCore*>(
      ::SendMessageW(hwnd, webcore::kWmGetForm, 0, 0));
}

std::vector<webcore::TFrmBaseWebCore*> WebCoreForms() {
  std::vector<webcore::TFrmBaseWebCore*> out;
  ::EnumThreadWindows(::GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(&out));
  return out;
}

// The event is manual-reset, so one Release() lets through the waiting answers and later ones
// alike.
SlowScheme::SlowScheme()
    : released_(
          std::make_shared<win::UniqueHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {
  // The handler captures this copy instead of `this`, which keeps the handle open for answers
  // after the destructor.
  std::shared_ptr<win::UniqueHandle> released = released_;
  CefRegisterSchemeHandlerFactory(
      "slow", "",
      new engine_test::TestSchemeFactory(
          [released](const std::string&, const std::string&, const std::string&) {
            ::WaitForSingleObject(released->get(), kSlowAnswerLimitMs);
            // A wait that timed out gets here too and answers the same 200 page.
            return engine_test::Answer{200, "text/html", "<title>slow page</title>", ""};
          }));
}

SlowScheme::~SlowScheme() { Release(); }

void SlowScheme::Release() { ::SetEvent(released_->get()); }

}  // namespace webcore_test
