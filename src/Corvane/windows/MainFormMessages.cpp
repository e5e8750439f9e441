// The private window messages every framework window answers.
#include <algorithm>
#include <cstring>

#include "Text/KvList.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileText.h"
#include "Win/HandleFields.h"
#include "Win/ModulePath.h"
#include "Win/ProcessInfo.h"
#include "forms/Application.h"
#include "forms/Seams.h"
#include "windows/MainForm.h"
#include "windows/MessageMemory.h"
#include "windows/OpenCommand.h"
#include "windows/WindowOpener.h"
#include "windows/WindowServices.h"
#include "windows/WorkbenchApp.h"
#include "corvane/CorvaneApi.h"

namespace windows {

namespace {

rules::TControlParams& Params() { return WindowServices().ControlParams(); }

// Wide text from the block, ended by a zero character or the end of the block.
std::wstring ReadBlockWide(const unsigned char* data, size_t offset) {
  std::wstring out;
  // Reading stops while two whole bytes remain, so text without a terminator ends inside the block
  // instead of running past it. An offset of 4 skips the window id that a script request puts
  // first.
  for (size_t i = offset; i + 1 < shell::TShareMem::kBlockSize; i += 2) {
    wchar_t c;
    std::memcpy(&c, data + i, 2);
    if (c == 0) break;
    out += c;
  }
  return out;
}

// Any nonzero byte prints as -1, so a flag of 1 and one of 255 look the same in the log.
std::string FlagText(std::uint8_t b) { return b ? "-1" : "0"; }

// The tick count of the last accepted focus request; 0 means none yet.
DWORD gLastWebFocus = 0;  // over all windows of the process

}  // namespace

// The return value says whether the message is consumed; `result` is its answer and is 0 unless a
// case sets it. WM_GETMINMAXINFO edits the structure and still returns false, so its normal
// handling goes on.
bool TMainForm::HandleProtocolMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_NCHITTEST: result = NcHitTest(lp); return true;
    case WM_GETMINMAXINFO:
      if (FMinWidth > 0 || FMinHeight > 0) {
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        // The larger value wins, so a minimum already in the structure is raised but not lowered.
        mmi->ptMinTrackSize.x = std::max<LONG>(mmi->ptMinTrackSize.x, FMinWidth);
        mmi->ptMinTrackSize.y = std::max<LONG>(mmi->ptMinTrackSize.y, FMinHeight);
      }
      return false;
    case WM_SYSCOMMAND:
      // The main browser window minimises and restores the whole application.
      if (FbIsMainForm && (wp & 0xFFF0) == SC_MINIMIZE) {
        MinWindow();
        return true;
      }
      if (FbIsMainForm && (wp & 0xFFF0) == SC_RESTORE && forms::Application().Minimized()) {
        Restore();
        return true;
      }
      return false;
    case WM_COPYDATA: result = WmCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp)); return true;
    case wm::WM_FRAME_DRAG_MOVE: WmDragMove(); return true;
    case wm::WM_FRAME_SHOW_HIDE:
      if (wp == 2) {
        const RECT r = BoundsRect();
        // Hiding also parks the window left of the origin: one at left 100 and 800 wide goes to
        // left -900. A second hide then sees a negative left and keeps the rectangle saved first,
        // which the show branch needs to bring the window back.
        if (r.left >= 0) SaveBoundRect(r.left, r.top, r.bottom - r.top, r.right - r.left);
        Hide();
        SetBounds(-(r.right - r.left + 100), r.top, r.right - r.left, r.bottom - r.top);
      } else {
        // Equal left and right edges mean no rectangle was saved, and the window then shows where
        // it is.
        if (FSaveRect.right != FSaveRect.left) {
          SetBounds(FSaveRect.left, FSaveRect.top, FSaveRect.right - FSaveRect.left,
                    FSaveRect.bottom - FSaveRect.top);
        }
        Show();
      }
      return true;
    case wm::WM_FRAME_SHOW_URL_IN_NEW_FORM: result = WmShowUrlInNewForm(wp, lp); return true;
    case wm::WM_FRAME_PING: result = wm::kHandled; return true;
    case wm::WM_FRAME_CLEAR_TEMP:
      if (Params().gUserTamberkClassRoom) win::DeleteFolderTree(win::GetModuleDir() + L"Temp\\");
      return true;
    case wm::WM_WEB_FOCUS: {
      const DWORD now = ::GetTickCount();
      // Requests less than 500 ms after the last accepted one are dropped, whichever window gets
      // them. The unsigned subtraction survives the wrap of the tick count: from 0xFFFFFF00 to
      // 0x00000100 it gives 512.
      if (gLastWebFocus == 0 || now - gLastWebFocus >= 500) {
        gLastWebFocus = now;
        win::WriteLogMsg("WMSetWebFocuse " +
                         std::to_string(reinterpret_cast<std::uintptr_t>(Handle())));
        if (frame_) frame_->Focus();
      }
      return true;
    }
    case wm::WM_WEB_GET_WEBID: {
      IBrowserFrame* frame = getCurrentCef(true);
      result = frame ? reinterpret_cast<LRESULT>(frame->Handle()) : 0;
      return true;
    }
    case wm::WM_WEB_SHOW: result = WmShow(wp); return true;
    case wm::WM_FRAME_SET_SIZE: {
      const RECT r = BoundsRect();
      // The position stays, and a width of 0 or a height of 0 or less keeps the current one: wp
      // 800 with lp 0 changes the width alone.
      SetBounds(r.left, r.top, wp != 0 ? int(wp) : r.right - r.left,
                int(lp) > 0 ? int(lp) : r.bottom - r.top);
      return true;
    }
    case wm::WM_FRAME_OPEN_NEW_BROWSER: result = WmOpenNewBrowser(wp, lp); return true;
    case wm::WM_FRAME_CLOSE_FORM: result = WmCloseForm(wp, lp); return true;
    // These are consumed with answer 0 and change nothing.
    case wm::kWmFrameRequestNoOp:
    case wm::kWmFrameShapeNoOp:
    case wm::kWmFrameResized: return true;
    case wm::WM_WEB_NAVIGATE: result = WmNavigate(wp, lp); return true;
    case wm::WM_FRAME_REG_PARENT_PROC: result = WmRegParentProc(wp); return true;
    case wm::WM_FRAME_SET_OPEN_STATE: result = WmSetOpenState(wp, lp); return true;
    case wm::WM_FRAME_SET_BOUNDS:
      SetBounds(0, 0, int(wp), int(lp));
      result = wm::kBoundsSet;
      return true;
    case wm::WM_FRAME_MAXIMIZE:
      if (IsLiveForm(this)) WmMaximize(lp);
      return true;
    case wm::WM_FRAME_LAYOUT_BUTTONS:
      if (IsLiveForm(this)) LayoutButtons();
      return true;
    case wm::WM_FRAME_AUTO_TEST: WmAutoTest(); return true;
    case wm::WM_WEB_GET_FORM: result = reinterpret_cast<LRESULT>(this); return true;
    case wm::WM_FRAME_CLOSE_WEB:
      // Only this window's own frame: the address is compared, never followed.
      if (!IsCallerBound() && frame_ && wp == reinterpret_cast<WPARAM>(frame_.get())) {
        frame_->SendWindowCloseEvent();
      }
      return true;
    case wm::WM_FRAME_MODAL_RESULT: SetModalResult(int(wp)); return true;
    case wm::WM_FRAME_RUN_SCRIPT: result = WmRunScript(wp, lp); return true;
    default: return false;
  }
}

// Both arguments are addresses. They are copied out in full before a window opens, so an
// unreadable one fails without side effects. The answer is the new form's address, which has
// meaning only inside this process.
LRESULT TMainForm::WmShowUrlInNewForm(WPARAM wp, LPARAM lp) {
  const auto url = windows::ReadMessageText(reinterpret_cast<const void*>(wp));
  const auto record =
      windows::ReadMessageBytes(reinterpret_cast<const void*>(lp), sizeof(TOpenNewFormSet));
  if (!url || !record) return wm::kFailed;
  const TOpenNewFormSet rec = ReadOpenNewFormSet(record->data());
  // The handler for sub windows takes precedence; the general one serves when none is set.
  const auto handler = FOnSubWebEventEx.Code ? FOnSubWebEventEx : FOnWebEventEx;
  TMainForm* form = nullptr;
  if (!showUrlInNewForm(*url, rec, handler, &form) || !form) return wm::kFailed;
  return reinterpret_cast<LRESULT>(form);
}

// A wp of 1 shows the window without blocking and answers 0; any other value runs it modally and
// answers with the modal result.
LRESULT TMainForm::WmShow(WPARAM wp) {
  if (wp != 1) return ShowModal();
  if (FSaveRect.right != FSaveRect.left || FSaveRect.bottom != FSaveRect.top) {
    SetBounds(FSaveRect.left, FSaveRect.top, FSaveRect.right - FSaveRect.left,
              FSaveRect.bottom - FSaveRect.top);
    LayoutFrame();
  }
  // Asked once, because it decides two steps: a tab main form is set to normal state before it
  // shows, and it is exempt from the full-screen setting that maximises the application's main
  // form afterwards.
  const bool tabMain = Workbench().IsTabMainForm(this);
  if (tabMain) {
    SetWindowState(forms::TWindowState::wsNormal);
    Workbench().LoadFinished();
  }
  Show();
  if (IsAppMainForm() && Params().FormParam.FullScreen && !tabMain) {
    SetWindowState(forms::TWindowState::wsMaximized);
  }
  return 0;
}

// The request and its answer share the same bytes at the start of the block. Everything needed
// later is copied to locals first, so nothing reads the block after SetKqEvent, and the URL starts
// loading only then.
LRESULT TMainForm::WmOpenNewBrowser(WPARAM wp, LPARAM lp) {
  shell::TShareMem& block = WindowServices().BrowserBlock();
  if (!block.OpenMap()) return wm::kFailed;
  unsigned char* data = block.pData();
  TOpenNewFormSet rec = ReadOpenNewFormSet(data);
  // A window without page control cannot use the tab mode, so it falls back to OSInSelf. The byte
  // in the block is changed too, so the sender finds the mode really used even when no form opens.
  if (rec.bHidePageControl && rec.iOpenStat == rules::OSInTAB) {
    rec.iOpenStat = rules::OSInSelf;
    data[offsetof(TOpenNewFormSet, iOpenStat)] = rules::OSInSelf;
  }
  const std::string url = rec.Url();
  win::WriteLogMsg("self=" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                   "  OpenNewBrowswer  pdata.bHidePageControl = " + FlagText(rec.bHidePageControl) +
                   " pdata.bHideToolBar=" + FlagText(rec.bHideToolBar));
  const bool savedPopout = FbSelfIsPopoutForm;
  // The member carries the popout choice into ForceOpenNewForm and is put back afterwards, so this
  // window's own state does not change.
  FbSelfIsPopoutForm = wp == wm::kOpenAsPopout;
  TMainForm* form = ForceOpenNewForm(
      win::WindowFromField(rec.CallerHd), rec.bNeedShow != 0, FOnWebEventEx, rec.bUseIE != 0,
      rec.bHidePageControl != 0, rec.bHideHeadBar != 0, rec.bHideStatusBar != 0,
      rec.bHideToolBar != 0, rec.bHideBoard != 0, "", rec.bHideActionButton, rec.bHideWebBoarder);
  // Here lp is a process id; the new form is given the folder of that process's executable.
  if (form) form->SetCallerExePath(text::FolderOf(win::ProcessIdToExePath(static_cast<DWORD>(lp))));
  FbSelfIsPopoutForm = savedPopout;
  if (form) {
    TOpenNewFormSet& own = form->MutableOpenFormSet();
    // The form keeps the request with three flags overridden, while the answer is built from the
    // unmodified copy, so the sender gets its own flags back. If no form opened, the answer fields
    // stay as the sender left them.
    own = rec;
    own.bNeedShow = 1;
    own.bHideBoard = 0;
    own.bHidePageControl = 0;
    // WmCloseForm sets this to true before it closes the form.
    form->SetCanClose(false);
    TOpenNewFormSet answer = rec;
    answer.BrowserForm = win::AddressField(form);
    answer.BrowserFormHd = win::HandleField(form->Handle());
    answer.MainFormHd = win::HandleField(Handle());
    WriteOpenNewFormSet(data, answer);
  }
  block.SetKqEvent();
  if (form) {
    form->SetUrl(url);
    form->ApplyFrameStyle(rec.FrameCode());
  }
  return wm::kHandled;
}

// Finds the window that lp names and closes it in the way wp selects. The answer is 0 in every
// case, so the sender cannot tell from it whether a window was found.
LRESULT TMainForm::WmCloseForm(WPARAM wp, LPARAM lp) {
  win::WriteLogMsg(win::WideToAnsi(L"关闭窗口msg.LParam：[") + std::to_string(lp) + "]");
  TMainForm* target = nullptr;
  {
    // The lock covers the search alone and is released before the window is freed or closed.
    std::lock_guard<win::CriticalSection> guard(csObj);
    rules::TOrderListNode* node = nullptr;
    // The value is first tried as a list key, then as a window handle. The step through an
    // unsigned 32-bit type stops sign extension: 0x90000000 is searched as 2415919104, not as a
    // negative number.
    if (lstForms.Search(static_cast<std::int64_t>(static_cast<std::uint32_t>(lp)), &node)) {
      target = static_cast<TMainForm*>(node->Data);
      win::WriteLogMsgW(L"关闭窗口方式1");
    } else {
      for (int i = 0; i < lstForms.Count(); ++i) {
        auto* f = static_cast<TMainForm*>(lstForms.GetItems(i)->Data);
        const HWND h = win::WindowFromField(static_cast<std::uint32_t>(lp));
        if (f->CreatedHandle() == h || f->Handle() == h) {
          target = f;
          win::WriteLogMsgW(L"关闭窗口方式2");
          break;
        }
      }
    }
  }
  if (!target) return 0;
  const std::wstring id = std::to_wstring(reinterpret_cast<std::uintptr_t>(target));
  if (wp == wm::kCloseFreeAtOnce) {
    win::WriteLogMsgW(L"关闭窗口-直接释放" + id);
    forms::Application().FreeForm(target);
    return 0;
  }
  // Must come before Close, since windows opened by WmOpenNewBrowser start as not closable. With
  // kCloseOnlyMarkClosable this is the only effect.
  target->SetCanClose(true);
  if (wp != wm::kCloseOnlyMarkClosable) {
    win::WriteLogMsgW(L"关闭窗口-Cafree方式" + id);
    target->Close();
  }
  return 0;
}

// lp selects the form of the request: an ANSI URL at the address in wp, or a wide URL or script in
// the shared block with its character count in wp. Any other lp is answered as handled and does
// nothing.
LRESULT TMainForm::WmNavigate(WPARAM wp, LPARAM lp) {
  if (lp == wm::kNavigateAnsiUrl) {
    const auto url = windows::ReadMessageText(reinterpret_cast<const void*>(wp));
    if (!url) return wm::kFailed;
    // Set before the empty check, so a message with an empty URL still refreshes this setting; it
    // then answers 0 and does not navigate.
    FbCanPreLoad = Params().Browser.EnablePreBuffer;
    if (url->empty()) return 0;
    SetUrl(*url);
    return wm::kHandled;
  }
  if (lp != wm::kNavigateWideUrl && lp != wm::kNavigateScript) return wm::kHandled;
  shell::TShareMem& block = WindowServices().BrowserBlock();
  if (!block.OpenMap()) return wm::kFailed;
  const unsigned char* data = block.pData();
  if (lp == wm::kNavigateWideUrl) {
    const std::wstring url = ReadBlockWide(data, 0);
    win::WriteLogMsgW(L"WMOpenUrl = " + url);
    block.SetKqEvent();
    // The count guards against text that was cut or replaced in the block: with wp 20 and 18
    // characters found, nothing is loaded. SetKqEvent has already run, so it is reached on a
    // mismatch as well.
    if (url.size() != wp) {
      win::WriteLogMsg("WMOpenUrl ERROR= " + std::to_string(url.size()) + "<>" +
                       std::to_string(wp));
      return wm::kLengthMismatch;
    }
    SetUrl(win::WideToAnsi(url));
    ApplyFrameStyle("");
    return wm::kHandled;
  }
  std::uint32_t webId = 0;
  std::memcpy(&webId, data, 4);
  const std::wstring script = ReadBlockWide(data, 4);
  block.SetKqEvent();
  if (script.size() != wp) {
    win::WriteLogMsg("WMOpenUrl sScript ERROR= " + std::to_string(script.size()) + "<>" +
                     std::to_string(wp));
    return wm::kLengthMismatch;
  }
  ExecuteScript(win::WindowFromField(webId), win::WideToAnsi(script));
  return wm::kHandled;
}

// Swaps identities with another process through one block: the caller's record goes into
// lstProcList, and this process's id and main window handle replace it. The answer also tells
// which browser engine is in use.
LRESULT TMainForm::WmRegParentProc(WPARAM wp) {
  shell::TShareMem& block = wp == wm::kPreRunProcBlock ? WindowServices().PreRunProcBlock()
                                                       : WindowServices().BrowserBlock();
  if (!block.OpenMap()) return 0;
  unsigned char* data = block.pData();
  TProcInfo caller;
  // Copied out first, because the reply below overwrites the same bytes.
  std::memcpy(&caller, data, sizeof caller);
  lstProcList.push_back(caller);
  const TMainForm* main = FrameworkMainWindow() ? FrameworkMainWindow() : this;
  const TProcInfo self{::GetCurrentProcessId(), win::HandleField(main->Handle())};
  std::memcpy(data, &self, sizeof self);
  const LRESULT answer = Params().gIsUseCef ? wm::kHandled : wm::kHandledIE;
  block.SetKqEvent();
  return answer;
}

// Changes one field of the stored open settings; an unknown wp changes nothing but is still
// answered as handled.
LRESULT TMainForm::WmSetOpenState(WPARAM wp, LPARAM lp) {
  win::WriteLogMsg("self=" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) +
                   "  TConfigType=" + std::to_string(wp) + " CTHidePageControl = ;" +
                   std::to_string(lp));
  switch (wp) {
    // Only the low byte is kept: an lp of 0x102 stores 2.
    case wm::kSetOpenState: FOpenFormSet.iOpenStat = static_cast<std::uint8_t>(lp & 0xFF); break;
    case wm::kSetHideToolBar: FOpenFormSet.bHideToolBar = lp != 0; break;
    case wm::kSetHidePageControl: FOpenFormSet.bHidePageControl = lp != 0; break;
    default: break;
  }
  return wm::kHandled;
}

LRESULT TMainForm::WmRunScript(WPARAM wp, LPARAM lp) {
  // The sender's buffer has no size in the message: the documented bound is all it may take.
  void* buffer = reinterpret_cast<void*>(lp);
  const auto script = windows::ReadMessageText(reinterpret_cast<const void*>(wp));
  // The buffer is checked before the script runs, so a script whose messages could not be
  // delivered is not started.
  if (!script || windows::MessageBufferRoom(buffer, corvane::kRunScriptMessagesSize) == 0) {
    return wm::kScriptFailed;
  }
  // Empty output means success. Anything else goes to the sender's buffer, cut to its room, and
  // the answer is kScriptFailed.
  const std::string messages = RunScript(*script);
  if (messages.empty()) return wm::kHandled;
  windows::WriteMessageText(buffer, messages, corvane::kRunScriptMessagesSize);
  return wm::kScriptFailed;
}

// Data with another tag is answered 0. With the right tag the answer is kOpenCommandAnswer even
// when the text does not parse, as with null or empty data, which leaves `declared` empty.
LRESULT TMainForm::WmCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != wm::COPYDATA_OPEN_COMMAND) return 0;
  std::string_view declared;
  if (data->lpData && data->cbData > 0)
    declared = std::string_view(static_cast<const char*>(data->lpData), data->cbData);
  if (const std::optional<OpenCommand> command = ParseOpenCommand(declared)) {
    Params().sGlobalTitle = text::GetKvValueW(win::AnsiToWide(command->options), L"Title");
    FOpenFormSet.iOpenStat = rules::OSInSelf;
    ForceOpenNewForm(nullptr, true, FOnWebEventEx, false, true, true, true, true, false,
                     command->url, 0, 0);
  }
  return wm::kOpenCommandAnswer;
}

// Each message counts down by one and opens another window while the count stays above 0. At a
// count of 1 it reaches 0 and asks: Retry with AutoTestCnt 50 starts again at 50 and opens a
// window at once, Ignore goes on with 2000, and Abort opens none, though a further message would
// ask again.
void TMainForm::WmAutoTest() {
  if (!WindowServices().DebugEnabled() || Params().Browser.AutoTestCnt <= 0) return;
  --iTestCloseCnt;
  if (iTestCloseCnt <= 0) {
    const int answer = forms::MessageBoxTopmost(Handle(), L"测试完毕，请选择？", L"注意",
                                                MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
    if (answer == IDABORT) {
      iTestCloseCnt = 0;
    } else if (answer == IDRETRY) {
      iTestCloseCnt = Params().Browser.AutoTestCnt;
    } else {
      iTestCloseCnt = 2000;
    }
  }
  if (iTestCloseCnt > 0) {
    win::WriteLogMsgW(L"第:" + std::to_wstring(iTestCloseCnt) + L"/" +
                      std::to_wstring(Params().Browser.AutoTestCnt) + L"次测试");
    if (TMainForm* form = WindowOpener().OpenWebCoreForm(nullptr, FuserContext, false, FUrl,
                                                         FOnWebEventEx, nullptr)) {
      const RECT& r = SavedRect();
      if (r.right != r.left) form->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
      form->Show();
    }
  }
}

}  // namespace windows
