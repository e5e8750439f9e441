/*
 * Drives the process's windows from start-up to the end of the message loop. The application
 * object is bound first, then the hidden framework main window is made, then the main browser
 * window is opened through it; without the framework window that last step answers null. Two
 * module-level values remember the main browser window and how the framework window was made, and
 * RunApplication uses them to decide on a hand-over to the workbench. Secondary windows go through
 * the window opener instead, where a failed creation becomes an exception.
 */
#include "windows/FrameworkWindows.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "forms/Application.h"
#include "shell/AppIcon.h"
#include "windows/IntfRef.h"
#include "windows/MainForm.h"
#include "windows/WindowOpener.h"
#include "windows/WindowServices.h"
#include "windows/WorkbenchApp.h"

namespace windows {

namespace {

HINSTANCE gMainInstance = nullptr;
// The library's framework main window is not the application's main form.
bool gMainWindowIsOwnForm = false;
// Not owned, and not cleared when the form is freed on its own, so RunApplication asks IsLiveForm
// before using it.
TMainForm* gMainBrowserWindow = nullptr;

rules::TControlParams& Params() { return WindowServices().ControlParams(); }

std::string ProcessIdText() { return std::to_string(::GetCurrentProcessId()); }

}  // namespace

HINSTANCE LibraryMainInstance() { return gMainInstance; }

HWND InitApplicationWindow(HWND appWindow, HINSTANCE mainInstance) {
  forms::Application().Initialize(appWindow);
  ApplyApplicationIcon(mainInstance);
  forms::Application().SetTitle(L"");
  return forms::Application().Handle();
}

void ApplyApplicationIcon(HINSTANCE mainInstance) {
  // The first non-null instance stays; later calls cannot replace it.
  if (!gMainInstance) gMainInstance = mainInstance;
  HICON icon = nullptr;
  // A failed load leaves `icon` null, which lets the resource below take over. With neither, the
  // application keeps the icon it has.
  if (!Params().ico.empty() && shell::SetAppIcon(Params().ico)) icon = shell::AppIconHandle();
  if (!icon && gMainInstance) icon = ::LoadIconW(gMainInstance, L"MAINICON");
  if (icon) forms::Application().SetIcon(icon);
}

void CreateFrameworkMainWindow(bool bAppSetMainForm) {
  if (!FrameworkMainWindow()) {
    TMainForm* form = WindowOpener().OpenFrameworkMainWindow(bAppSetMainForm);
    if (bAppSetMainForm) {
      // The tool-window style keeps the application window out of the taskbar and the Alt+Tab
      // list; the other style bits are kept.
      const HWND app = forms::Application().Handle();
      ::SetWindowLongPtrW(app, GWL_EXSTYLE,
                          ::GetWindowLongPtrW(app, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
      gMainWindowIsOwnForm = false;
    } else {
      gMainWindowIsOwnForm = true;
    }
    SetFrameworkMainWindow(form);
    // At 0 x 0 the window covers nothing on screen, while its handle stays usable.
    const RECT r = form->BoundsRect();
    form->SetBounds(r.left, r.top, 0, 0);
  }
  forms::Application().ShowMainForm = false;
}

HWND FrameworkMainHandle() {
  TMainForm* main = FrameworkMainWindow();
  return main ? main->Handle() : nullptr;
}

HWND OpenMainBrowserWindow(bool bNeedShowMain, void* userContext,
                           corvane::TProcWebBrowserEventEx handler) {
  TMainForm* frameworkMain = FrameworkMainWindow();
  if (!frameworkMain) return nullptr;
  WindowServices().LoadOfflineBuffer();
  frameworkMain->SetWindowState(forms::TWindowState::wsMinimized);
  frameworkMain->MutableOpenFormSet().iOpenStat = Params().aOpenMode;
  const std::string indexUrl = win::WideToAnsi(Params().surl);
  win::WriteLogMsg(win::WideToAnsi(L"当前进程") + ProcessIdText() + " " + indexUrl);

  const rules::TFormParams& fp = Params().FormParam;
  TMainForm* form = nullptr;
  // When the application already has a main form, the browser window is opened as an ordinary form
  // through the framework window. Otherwise the record is filled here and the window itself
  // becomes the main form (last argument true).
  if (forms::Application().MainForm()) {
    form = frameworkMain->ForceOpenNewForm(
        nullptr, false, handler, !Params().gIsUseCef, fp.bHidePageControl, fp.bHideHeadBar,
        fp.bHideStatusBar, fp.bHideToolBar, fp.bHideBoard, "", fp.bHideActionButton, 0);
  } else {
    TOpenNewFormSet rec = frameworkMain->OpenFormSet();
    rec.SetUrl(indexUrl);
    rec.bUseIE = !Params().gIsUseCef;
    rec.bNeedShow = 0;
    rec.bHidePageControl = fp.bHidePageControl;
    rec.bHideHeadBar = fp.bHideHeadBar;
    rec.bHideStatusBar = fp.bHideStatusBar;
    rec.bHideToolBar = fp.bHideToolBar;
    rec.bHideBoard = fp.bHideBoard;
    rec.bHideActionButton = fp.bHideActionButton;
    rec.iWidth = fp.iWidth;
    rec.iHeight = fp.iHeight;
    form = WindowOpener().OpenBrowserWindow(handler, rec, true);
  }
  if (!form) return nullptr;
  gMainBrowserWindow = form;

  // Centres the window in the work area: an area 1920 wide starting at 0 and a window 1024 wide
  // give left = 448.
  const RECT work = forms::ScreenWorkArea();
  const int left = work.left + (work.right - work.left - fp.iWidth) / 2;
  const int top = work.top + (work.bottom - work.top - fp.iHeight) / 2;
  if (bNeedShowMain) {
    form->SetBounds(left, top, fp.iWidth, fp.iHeight);
  } else {
    // The arguments are left, top, height, width, in that order. The centred place is only
    // remembered; the window keeps its present left and size and takes just the new top.
    form->SaveBoundRect(left, top, fp.iHeight, fp.iWidth);
    const RECT r = form->BoundsRect();
    form->SetBounds(r.left, top, r.right - r.left, r.bottom - r.top);
  }
  form->SetMinSize(int(fp.iMinWidth), int(fp.iMinHeight));
  form->SetFixed(fp.bFixed);
  form->SetIsMainForm(true);
  form->SetPositionCode(fp.formPostion);
  // Windows maps no code in the lowest 64 KB, so a value up to 0xFFFF is not a function address.
  // The window then keeps its run mode and gets no user context.
  if (reinterpret_cast<std::uintptr_t>(handler.Code) > 0xFFFF) {
    form->SetRunMode(RMAsAppForm);
    form->SetUserContext(userContext);
  }
  if (bNeedShowMain) form->Show();
  // Must come before SetUrl, because loading passes this permission to the frame just ahead of the
  // URL.
  form->SetCanPreLoad(Params().Browser.EnablePreBuffer);
  form->SetUrl(indexUrl);
  win::WriteLogMsg(win::WideToAnsi(L"当前进程") + ProcessIdText() + win::WideToAnsi(L"启动结束!"));
  if (forms::TForm* main = forms::Application().MainForm()) main->SetCaption(Params().sGlobalTitle);
  win::LogWithProcessTimes("Application.Run...");
  return form->Handle();
}

void RunApplication() {
  // The hand-over is tried only when the framework window is an ordinary form and the browser
  // window is still alive. A refusal is logged and the loop runs all the same.
  if (gMainWindowIsOwnForm && Workbench().IsRunInWorkBench() && gMainBrowserWindow &&
      IsLiveForm(gMainBrowserWindow)) {
    if (!Workbench().ReturnMainForm(gMainBrowserWindow)) {
      win::WriteLogMsgW(L"无法在工作台中运行！");
    }
  }
  forms::Application().Run();
  win::WriteLogMsg(win::WideToAnsi(L"Application进程") + ProcessIdText() +
                   win::WideToAnsi(L"结束!"));
}

void TerminateApplication() { forms::Application().Terminate(); }

int ShowWebFormModal(void* userContext, bool bUseIE, const std::string& ansiUrl,
                     corvane::TProcWebBrowserEventEx handler, IAppContext* context) {
  IControlParamsInf* options = nullptr;
  if (context) context->ControlParams(&options);
  // Taking the holder's reference before the other one is released keeps the count from reaching
  // zero in between. The holder then keeps the options alive until the modal window has ended.
  IntfRef<IControlParamsInf> optionsRef(options);
  if (options) options->Release();  // IntfRef holds its own reference
  TMainForm* form =
      WindowOpener().OpenModalWebCoreForm(userContext, bUseIE, ansiUrl, handler, options);
  if (!form)
    throw forms::EWindowCreateError(win::WideToAnsi(L"FormShowModal CreateWebCorForm异常"));
  form->SetModalContext(context);
  // A window already on screen is closed first, so that ShowModal does the showing.
  if (form->Visible()) form->Close();
  const int result = form->ShowModal();
  // The form is gone after this, which is why its result was copied beforehand.
  forms::Application().FreeForm(form);
  return result;
}

HWND OpenWebCoreForm(HWND caller, void* userContext, bool bUseIE, const std::string& ansiUrl,
                     corvane::TProcWebBrowserEventEx handler, IControlParamsInf* options) {
  TMainForm* form =
      WindowOpener().OpenWebCoreForm(caller, userContext, bUseIE, ansiUrl, handler, options);
  if (!form) throw forms::EWindowCreateError(win::WideToAnsi(L"CreateWebCorForm异常"));
  return form->Handle();
}

bool IsWorkbenchTabMode() {
  return Workbench().IsRunInWorkBench() && Workbench().GetOpenMode() == OMInTab;
}

void ResetFrameworkWindows() {
  // The forms go first, since the destructor of the framework window clears its own pointer; the
  // assignments then drop what is left.
  forms::Application().FreeAllForms();
  SetFrameworkMainWindow(nullptr);
  gMainBrowserWindow = nullptr;
  gMainWindowIsOwnForm = false;
}

}  // namespace windows
