#pragma once
// "Show" and "PopBubble" of a web-core page: a web-core form of the chosen core, new or the one
// registered under the window's name, styled by the page's window options, modal for a page
// that waits for its result. Main thread.
#include "bridge/PageCall.h"

namespace webcore {

class TFrmBaseWebCore;

void ShowWebCoreWindow(TFrmBaseWebCore& opener, const bridge::ShowRequest& request);

}  // namespace webcore
