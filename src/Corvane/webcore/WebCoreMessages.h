#pragma once
// Window messages of the web-core forms and of their engine event sink. Pure code.
namespace webcore {

// The form's (WParam, LParam -> result).
inline constexpr unsigned kWmDragStep = 1135;       // drag loop step
inline constexpr unsigned kWmExecuteScript = 2025;  // ANSI script at WParam -> 100
inline constexpr unsigned kWmReload = 2026;         // load the form's URL again
inline constexpr unsigned kWmLoadFailed = 2027;     // WParam: the reason
inline constexpr unsigned kWmCallResult = 2029;     // caller number, ANSI text -> 100 / -100
inline constexpr unsigned kWmGetWebId = 2038;       // -> the form's window
inline constexpr unsigned kWmShowHide = 2039;       // WParam 2: hide off screen, else show
inline constexpr unsigned kWmOpenPopup = 3026;      // the waiting pop-up (LParam kOwnRequest)
inline constexpr unsigned kWmNavigate = 3030;       // ANSI URL at WParam (LParam kOwnRequest)
inline constexpr unsigned kWmGetForm = 6030;        // -> the form object's address
inline constexpr unsigned kWmPostedEvent = 6031;    // WParam: id of a posted web event
inline constexpr unsigned kWmStopLoad = 6032;

// The event sink's own (besides the page-call message 2045 and the text-file message 3032 of
// the router core): the switch to http, asked on a start-page failure, has no effect.
inline constexpr unsigned kWmSwitchToHttp = 2034;

// LParam of 3026 and 3030 for the library's own requests.
inline constexpr long kOwnRequest = 10;
// WParam of 2039 that hides the form.
inline constexpr unsigned kHideForm = 2;
// Reasons of 2027 after which the offline page is not shown.
inline constexpr unsigned kFailNoOffline1 = 4;
inline constexpr unsigned kFailNoOffline2 = 5;

// Results.
inline constexpr long kHandled = 100;
inline constexpr long kNotHandled = -100;
inline constexpr long kRefused = -1;

}  // namespace webcore
