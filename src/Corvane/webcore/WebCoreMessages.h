#pragma once
// The messages of the web-core forms' windows and of their engine event sink's window, each
// table checked for numbers that repeat.
#include <windows.h>

#include "Win/MessageNumbers.h"
#include "corvane/HostMessages.h"
#include "shell/FrameMessages.h"

namespace webcore {

// The form's (WParam, LParam -> result).
inline constexpr unsigned kWmDragStep = 1135;     // drag loop step
using corvane::WM_WEB_EXECUTE_SCRIPT;             // 2025: ANSI script at WParam -> 100
inline constexpr unsigned kWmReload = 2026;       // load the form's URL again
inline constexpr unsigned kWmLoadFailed = 2027;   // WParam: the reason
using corvane::WM_WEB_CALL_RESULT;                // 2029: caller number, ANSI text -> 100 / -100
inline constexpr unsigned kWmGetWebId = 2038;     // -> the form's window
using corvane::WM_WEB_SHOW;                       // 2039: WParam 2: hide off screen, else show
inline constexpr unsigned kWmOpenPopup = 3026;    // the waiting pop-up (LParam kOwnRequest)
inline constexpr unsigned kWmNavigate = 3030;     // ANSI URL at WParam (LParam kOwnRequest)
inline constexpr unsigned kWmGetForm = 6030;      // -> the form object's address
inline constexpr unsigned kWmPostedEvent = 6031;  // WParam: id of a posted web event
inline constexpr unsigned kWmStopLoad = 6032;
static_assert(win::AllDifferent({kWmDragStep, WM_WEB_EXECUTE_SCRIPT, kWmReload, kWmLoadFailed,
                                 WM_WEB_CALL_RESULT, kWmGetWebId, WM_WEB_SHOW, kWmOpenPopup,
                                 kWmNavigate, kWmGetForm, kWmPostedEvent, kWmStopLoad}),
              "two messages of the web-core form share a number");

// The event sink's: the router core's page calls and text files, and the switch to http, asked
// on a start-page failure, which has no effect here (the frame's numbers); a pop-up request of
// the engine's thread, handed to the main thread.
using shell::kWmRoutePageCall;  // 2045
using shell::kWmSaveTextFile;   // 3032
using shell::kWmSwitchToHttp;   // 2034
// A pop-up the engine asked for on its I/O thread, taken over by the sink's window.
inline constexpr UINT kWmPopupRequest = WM_APP + 0x125;
static_assert(win::AllDifferent({kWmRoutePageCall, kWmSaveTextFile, kWmSwitchToHttp,
                                 kWmPopupRequest}),
              "two messages of the web-core event sink share a number");

// LParam of 3026 and 3030 for the library's own requests.
inline constexpr long kOwnRequest = 10;
// WParam of 2039 that hides the form.
inline constexpr unsigned kHideForm = 2;
// Reasons of 2027 after which the offline page is not shown.
inline constexpr unsigned kFailNoOffline1 = 4;
inline constexpr unsigned kFailNoOffline2 = 5;

// Results (published).
using corvane::kFailed;
using corvane::kHandled;
using corvane::kScriptFailed;

}  // namespace webcore
