#pragma once
// The private messages a browser frame's window (the page's web ID, of the class below)
// receives, with their senders. The bridge's and the cache's messages reach the web-core forms'
// event sink too, which has the table of its own (webcore/WebCoreMessages.h).
#include <windows.h>

#include "Win/MessageNumbers.h"
#include "corvane/HostMessages.h"

namespace shell {

// The class of the frames' own windows (registered by frame/MyBrowser.cpp).
inline constexpr wchar_t kFrameWindowClass[] = L"TMyBrowser";

// From hosts (published): run a script; the result of an asynchronous page call.
using corvane::WM_WEB_CALL_RESULT;     // 2029
using corvane::WM_WEB_EXECUTE_SCRIPT;  // 2025

// From the frame itself and its load handling.
inline constexpr UINT kWmLoadUrl = 2026;          // load the URL or reload
inline constexpr UINT kWmShowOfflinePage = 2027;  // WParam: the load failure's code
inline constexpr UINT kWmNoRuntimeFiles = 2030;
inline constexpr UINT kWmLoadEndAction = 2031;  // WParam 1 or 2
inline constexpr UINT kWmReshowModal = 2032;
inline constexpr UINT kWmResizeWeb = 2033;
inline constexpr UINT kWmLoadedNotice = 2036;  // accepted, no effect
inline constexpr UINT kWmHealthResult = 2044;  // WParam: the page's health ("core.loadResult")
// From the debug shortcut's message hook: open the debug window.
inline constexpr UINT kWmDebugShortcut = WM_APP + 0x10F;

// From the offline cache (the engine's I/O thread and the https check's thread).
// The start page failed to load with nothing cached and an http switch may help.
inline constexpr UINT kWmSwitchToHttp = 2034;
// The https check's answer (WParam 1 when the https page answered, LParam its length).
inline constexpr UINT kWmHttpsChecked = 2035;
// Extends the frame's pre-load window while the first page's data arrives.
inline constexpr UINT kWmPreLoadWindow = 2224;

// From the bridge's router core.
// WParam is the id of a pending page call of the host.
inline constexpr UINT kWmRoutePageCall = 2045;
// Save the text file a pop-up named (bridge::SaveTextFromUrl).
inline constexpr UINT kWmSaveTextFile = 3032;

static_assert(win::AllDifferent({WM_WEB_EXECUTE_SCRIPT, WM_WEB_CALL_RESULT, kWmLoadUrl,
                                 kWmShowOfflinePage, kWmNoRuntimeFiles, kWmLoadEndAction,
                                 kWmReshowModal, kWmResizeWeb, kWmLoadedNotice, kWmHealthResult,
                                 kWmDebugShortcut, kWmSwitchToHttp, kWmHttpsChecked,
                                 kWmPreLoadWindow, kWmRoutePageCall, kWmSaveTextFile}),
              "two messages of the frame's window share a number");

}  // namespace shell
