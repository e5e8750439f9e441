#pragma once
// Numbers of the private window messages of the framework's windows (TMainForm and the windows
// made from it) and of the records they carry in shared blocks. The workbench's protocol is in
// WorkbenchMessages.h. Pure code.
#include <cstdint>

#include "Win/MessageNumbers.h"
#include "corvane/HostMessages.h"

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
using corvane::WM_WEB_SHOW;  // published: a host sends it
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
static_assert(win::AllDifferent({WM_FRAME_DRAG_MOVE,
                                 WM_FRAME_SHOW_HIDE,
                                 WM_FRAME_SHOW_URL_IN_NEW_FORM,
                                 WM_FRAME_PING,
                                 WM_FRAME_CLEAR_TEMP,
                                 WM_WEB_FOCUS,
                                 WM_WEB_GET_WEBID,
                                 WM_WEB_SHOW,
                                 WM_FRAME_SET_SIZE,
                                 WM_FRAME_OPEN_NEW_BROWSER,
                                 WM_FRAME_CLOSE_FORM,
                                 kWmFrameRequestNoOp,
                                 WM_WEB_NAVIGATE,
                                 WM_FRAME_REG_PARENT_PROC,
                                 WM_FRAME_SET_OPEN_STATE,
                                 WM_FRAME_SET_BOUNDS,
                                 kWmFrameShapeNoOp,
                                 WM_FRAME_MAXIMIZE,
                                 kWmFrameResized,
                                 WM_FRAME_LAYOUT_BUTTONS,
                                 WM_FRAME_AUTO_TEST,
                                 WM_WEB_GET_FORM,
                                 WM_FRAME_CLOSE_WEB,
                                 WM_FRAME_MODAL_RESULT,
                                 WM_FRAME_RUN_SCRIPT,
                                 WM_FRAME_BRING_FRONT}),
              "two messages of the framework's windows share a number");

// Sent or posted by the windows (and by hosts: published).
using corvane::WM_WEB_EXECUTE_SCRIPT;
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

// Results (the common three are published).
using corvane::kFailed;
using corvane::kHandled;
using corvane::kScriptFailed;
constexpr long kHandledIE = 200;
constexpr long kLengthMismatch = 200;
constexpr long kBoundsSet = 101;
constexpr long kOpenCommandAnswer = 999;

}  // namespace wm

// Record of a process in a shared block (3031): process id and one of its windows.
struct TProcInfo {
  std::uint32_t ProcId;
  std::uint32_t ProcHd;
};
static_assert(sizeof(TProcInfo) == 8);

}  // namespace windows
