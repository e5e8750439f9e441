#pragma once
// Window messages a host program sends to the framework's windows of its own process, and their
// answers. Pure code.
namespace corvane {

// To a browser frame (web ID) or a web-core form: run the ANSI script at WParam (LParam 1).
inline constexpr unsigned WM_WEB_EXECUTE_SCRIPT = 2025;
// To a browser frame or a web-core form: WParam the caller number of an asynchronous page call,
// LParam its ANSI result text; the page's callback gets it.
inline constexpr unsigned WM_WEB_CALL_RESULT = 2029;
// To a browser window: show it (WParam 1, LParam 1; a web-core form hides off screen on
// WParam 2).
inline constexpr unsigned WM_WEB_SHOW = 2039;

// Answers of the framework's windows: handled; the script or page call failed (for a call result:
// the frame has no page to call); refused (for these three: the text at the address could not be
// read).
inline constexpr long kHandled = 100;
inline constexpr long kScriptFailed = -100;
inline constexpr long kFailed = -1;

}  // namespace corvane
