// The stand-in module's exports (undecorated names in IeStandin.def). No exception leaves the
// module: a failure is logged and answered as nullptr.
#include "IeStandin.h"
#include "Win/BoundaryGuard.h"

extern "C" {

int __stdcall ie_standin_abi_version() { return ie::kIeStandinAbiVersion; }

ie::IIeBrowser* __stdcall ie_standin_create(HWND parent, ie::IIeBrowserEvents* events) {
  if (!events) return nullptr;
  return win::Guarded("ie_standin_create", static_cast<ie::IIeBrowser*>(nullptr),
                      [&] { return ie::standin::NewStandinBrowser(parent, events).release(); });
}

ie::IIeStandinControl* __stdcall ie_standin_control(ie::IIeBrowser* browser) {
  return browser ? ie::standin::StandinControlOf(browser) : nullptr;
}

}  // extern "C"
