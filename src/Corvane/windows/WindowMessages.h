#pragma once
// Numbers of the private window messages of the framework's windows, of the records they carry
// in shared blocks and of the workbench protocol. Pure code.
#include <cstdint>

namespace windows {
namespace wm {

// Answered by every framework window.
constexpr unsigned WM_FRAME_DRAG_MOVE = 1135;
constexpr unsigned WM_FRAME_SHOW_HIDE = 2028;
constexpr unsigned WM_FRAME_SHOW_URL_IN_NEW_FORM = 2029;
constexpr unsigned WM_FRAME_PING = 2030;
constexpr unsigned WM_FRAME_CLEAR_TEMP = 2036;
constexpr unsigned WM_WEB_FOCUS = 2037;
constexpr unsigned WM_WEB_GET_WEBID = 2038;
constexpr unsigned WM_WEB_SHOW = 2039;
constexpr unsigned WM_FRAME_SET_SIZE = 2040;
constexpr unsigned WM_FRAME_OPEN_NEW_BROWSER = 3026;
constexpr unsigned WM_FRAME_CLOSE_FORM = 3027;
// A cross-process window request that is accepted and has no effect (answers 0).
constexpr unsigned kWmFrameRequestNoOp = 3028;
constexpr unsigned WM_WEB_NAVIGATE = 3030;
constexpr unsigned WM_FRAME_REG_PARENT_PROC = 3031;
constexpr unsigned WM_FRAME_SET_OPEN_STATE = 3033;
constexpr unsigned WM_FRAME_SET_BOUNDS = 5131;
// A window-shape notice that is accepted and has no effect (answers 0).
constexpr unsigned kWmFrameShapeNoOp = 6025;
constexpr unsigned WM_FRAME_MAXIMIZE = 6026;
// Posted by the resize step when the window is not maximised; accepted, no effect.
constexpr unsigned kWmFrameResized = 6027;
constexpr unsigned WM_FRAME_LAYOUT_BUTTONS = 6028;
constexpr unsigned WM_FRAME_AUTO_TEST = 6029;
constexpr unsigned WM_WEB_GET_FORM = 6030;
constexpr unsigned WM_FRAME_CLOSE_WEB = 6034;
constexpr unsigned WM_FRAME_MODAL_RESULT = 6035;
constexpr unsigned WM_FRAME_RUN_SCRIPT = 6036;
constexpr std::uintptr_t COPYDATA_OPEN_COMMAND = 2035;  // WM_COPYDATA data tag
// Secondary windows only.
constexpr unsigned WM_FRAME_BRING_FRONT = 2358;

// Sent or posted by the windows.
constexpr unsigned WM_WEB_EXECUTE_SCRIPT = 2025;
constexpr unsigned WM_FRAME_CALLER_ACTION = 2033;
constexpr unsigned WM_FRAME_POPOUT_QUERY = 6116;

// 3026 WParam: the new window is a pop-out. 3031 WParam: the pre-started-process block.
constexpr unsigned kOpenAsPopout = 2;
constexpr unsigned kPreRunProcBlock = 2;
// 3027 WParam.
constexpr unsigned kCloseFreeAtOnce = 484848;
constexpr unsigned kCloseOnlyMarkClosable = 999999999;
// 3030 LParam.
constexpr unsigned kNavigateAnsiUrl = 10;
constexpr unsigned kNavigateWideUrl = 1;
constexpr unsigned kNavigateScript = 2;
// 3033 WParam.
constexpr unsigned kSetOpenState = 1;
constexpr unsigned kSetHideToolBar = 2;
constexpr unsigned kSetHidePageControl = 3;

// Results.
constexpr long kHandled = 100;
constexpr long kHandledIE = 200;
constexpr long kLengthMismatch = 200;
constexpr long kScriptFailed = -100;
constexpr long kFailed = -1;
constexpr long kBoundsSet = 101;
constexpr long kOpenCommandAnswer = 999;
constexpr long kWorkbenchAlive = 201;

// Workbench protocol (WParam: the manager address).
constexpr unsigned kWbRegisterProcess = 2025;
constexpr unsigned kWbEmbedWindow = 2026;
constexpr unsigned kWbAnswerWindow = 2027;
constexpr unsigned kWbShowEmbedded = 2028;
constexpr unsigned kWbMinRestore = 2029;
constexpr unsigned kWbAlive = 2030;
constexpr unsigned kWbLoadFinished = 2031;
constexpr unsigned kWbActivated = 2033;
constexpr unsigned kWbMinimized = 101;
constexpr unsigned kWbRestored = 102;

}  // namespace wm

// Record of a process in a shared block (3031): process id and one of its windows.
struct TProcInfo {
  std::uint32_t ProcId;
  std::uint32_t ProcHd;
};
static_assert(sizeof(TProcInfo) == 8);

}  // namespace windows
