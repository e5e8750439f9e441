#pragma once
// The stand-in module's control: what stands in for the WebBrowser control whose HTML engine the
// machine lacks. It loads pages (file, http, https) on a worker thread without drawing them,
// reads their titles and raises the control's events on its window's thread.
#include <memory>

#include "ie/IeStandinAbi.h"

namespace ie::standin {

// Thread: the caller's, which must run a message loop; every call and event happens there.
std::unique_ptr<IIeBrowser> NewStandinBrowser(HWND parent, IIeBrowserEvents* events);
// The test side of a control made by NewStandinBrowser (nullptr for another object).
IIeStandinControl* StandinControlOf(IIeBrowser* browser);

}  // namespace ie::standin
