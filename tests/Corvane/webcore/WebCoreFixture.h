#pragma once
// What the web-core form tests share: the form behind a window, the forms of this thread, a
// scheme whose answer waits until the test lets it go, and the typed arguments of a host call.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Corvane/bridge/BridgeFixture.h"
#include "Win/Handle.h"
#include "webcore/FrmBaseWebCore.h"

namespace webcore_test {

// The form object of a web-core form's window (message 6030).
webcore::TFrmBaseWebCore* FormOf(HWND hwnd);
// The web-core forms of this thread.
std::vector<webcore::TFrmBaseWebCore*> WebCoreForms();

// "slow://site/<path>" answers a page only once Release() was called (at most 20 s later).
class SlowScheme {
 public:
  SlowScheme();
  ~SlowScheme();
  void Release();

 private:
  // Shared with the scheme's answers, which may outlive this object.
  std::shared_ptr<win::UniqueHandle> released_;
};

}  // namespace webcore_test
