#pragma once
// A load error of the engine as the browser frames and the web-core forms take it: aborted and
// non-errors are ignored, a sub-frame's error is only logged; the main frame's error counts for
// the offline cache and asks either for the switch from https to http (the start page failed
// while the network is reachable and the switch is allowed) or for the offline page. Main thread.
#include <windows.h>

#include <string>

#include "engine/CefBrowser.h"

namespace frame {

// Posts 2034 (1, 1) to `switchTarget` or 2027 (2, 2) to `failedTarget` for a main-frame error.
void ReportLoadError(CefRefPtr<CefFrame> frame, int code, const std::wstring& text,
                     const std::wstring& failedUrl, HWND switchTarget, HWND failedTarget);

}  // namespace frame
