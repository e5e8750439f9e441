/*
 * Connects the process to a workbench window that may host its main form as a tab. The command
 * line supplies the parent window and MgnAddr, which goes back with each message to that parent.
 * ReturnMainForm creates the hidden answer window, prepares and offers the main form, and
 * registers the process; from then on application events are reported to the parent, and the
 * answer window handles its requests.
 */
#include "windows/WorkbenchApp.h"

#include <shellapi.h>

#include "Win/BoundaryGuard.h"
#include "Win/HandleFields.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "windows/WindowMessages.h"
#include "windows/WorkbenchMessages.h"

namespace windows {

namespace {

// Activation reports are at least 800 ms apart; the clock starts when the library loads.
const DWORD gLoadTick = ::GetTickCount();

std::vector<std::wstring> ProcessArguments() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; i < count; ++i) args.emplace_back(argv[i]);
  if (argv) ::LocalFree(argv);
  return args;
}

HWND AsWindow(std::uint32_t h) { return win::WindowFromField(h); }

}  // namespace

TWorkbenchApp& Workbench() {
  static TWorkbenchApp app;
  return app;
}

TWorkbenchApp::~TWorkbenchApp() {
  // The window is a child of the application's window and is destroyed along with it, so it may
  // already be gone here.
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

void TWorkbenchApp::SetArguments(std::vector<std::wstring> args) {
  args_ = std::move(args);
  useArgs_ = true;
  parsed_ = false;
}

const TWorkbenchParams& TWorkbenchApp::Params() {
  // A result is kept only once it names a parent window; while ParentHD is 0, each call parses the
  // arguments again.
  if (!parsed_ || params_.ParentHD == 0) {
    params_ = ParseWorkbenchParams(useArgs_ ? args_ : ProcessArguments());
    parsed_ = true;
  }
  return params_;
}

bool TWorkbenchApp::IsRunInWorkBench() { return Params().ParentHD != 0; }
TOpenMode TWorkbenchApp::GetOpenMode() { return Params().OpenMode; }
HWND TWorkbenchApp::GetParentHD() { return AsWindow(Params().ParentHD); }
HWND TWorkbenchApp::WorkbenchMainHD() { return AsWindow(Params().WorkbenchMainHD); }
std::int32_t TWorkbenchApp::MgnAddr() { return Params().MgnAddr; }

bool TWorkbenchApp::IsTabMainForm(const forms::TForm* form) {
  return form && form == FMainForm && IsRunInWorkBench() && GetOpenMode() == OMInTab;
}

HWND TWorkbenchApp::Handle() {
  EnsureCreated();
  return hwnd_;
}

LRESULT CALLBACK TWorkbenchApp::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return win::Guarded(forms::kHandlerBoundary, LRESULT{0}, [&]() -> LRESULT {
    switch (msg) {
      case wm::kWmAlive: return wm::kWorkbenchAlive;
      case wm::kWmShowEmbedded:
        // FMainForm is a plain pointer, so it is checked against the application's live forms
        // before use.
        if (forms::TForm* main = Workbench().FMainForm; main && forms::Application().Exists(main)) {
          main->Show();
        }
        return 0;
      default: return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
  });
}

void TWorkbenchApp::EnsureCreated() {
  // Once the window exists, later calls stop here, which also keeps the event handlers below from
  // being added twice.
  if (hwnd_) return;
  hwnd_ = win::CreateHiddenWindow(L"TWorkbenchApp", &TWorkbenchApp::WndProc, WS_CHILD,
                                  forms::Application().Handle(), nullptr);
  if (!IsRunInWorkBench()) return;
  forms::Application().OnMinimize.Add([this] {
    if (GetOpenMode() == OMInTab) {
      ::SendMessageW(GetParentHD(), wm::kWmMinRestore, WPARAM(MgnAddr()), wm::kWbMinimized);
    }
  });
  forms::Application().OnRestore.Add([this] {
    if (GetOpenMode() == OMInTab) {
      ::SendMessageW(GetParentHD(), wm::kWmMinRestore, WPARAM(MgnAddr()), wm::kWbRestored);
    }
  });
  forms::Application().OnActivate.Add([this] { Activated(); });
}

void TWorkbenchApp::Activated() {
  if (GetOpenMode() != OMInTab || !FMainForm || !forms::Application().Exists(FMainForm)) return;
  if (::GetForegroundWindow() != FMainForm->Handle()) return;
  const DWORD now = ::GetTickCount();
  const DWORD last = lastActivation_ ? lastActivation_ : gLoadTick;
  // Zero in lastActivation_ means nothing was reported yet, so the load time counts. If the
  // library loaded at tick 10000, an activation at 10500 is dropped, one at 10900 is reported, and
  // the next can be reported from 11700.
  if (now - last < 800) return;
  lastActivation_ = now;
  // Saved because bringing the workbench to the foreground can move the focus; it is put back at
  // the end.
  HWND focus = ::GetFocus();
  ::PostMessageW(GetParentHD(), wm::kWmActivated, WPARAM(MgnAddr()),
                 LPARAM(::GetCurrentProcessId()));
  if (WorkbenchMainHD()) ::SetForegroundWindow(WorkbenchMainHD());
  if (focus) ::SetFocus(focus);
}

bool TWorkbenchApp::ReturnMainForm(forms::TForm* mainForm) {
  EnsureCreated();
  const bool showMainForm = forms::Application().ShowMainForm;
  if (GetOpenMode() == OMInTab) {
    mainForm->SetBorderStyle(forms::TBorderStyle::bsNone);
    mainForm->SetWindowState(forms::TWindowState::wsNormal);
    // In tab mode the application must not show the form by itself; it is shown when
    // kWmShowEmbedded reaches WndProc.
    forms::Application().ShowMainForm = false;
    if (WorkbenchMainHD()) mainForm->SetOwner(WorkbenchMainHD());
    const HWND app = forms::Application().Handle();
    ::SetWindowLongPtrW(app, GWL_EXSTYLE, ::GetWindowLongPtrW(app, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
  }
  FMainForm = mainForm;
  // These three messages are sent, not posted, so the parent has handled the form and the answer
  // window before it decides on the process.
  const WPARAM mgn = WPARAM(MgnAddr());
  ::SendMessageW(GetParentHD(), wm::kWmEmbedWindow, mgn,
                 reinterpret_cast<LPARAM>(mainForm->Handle()));
  ::SendMessageW(GetParentHD(), wm::kWmAnswerWindow, mgn, reinterpret_cast<LPARAM>(hwnd_));
  const LRESULT accepted =
      ::SendMessageW(GetParentHD(), wm::kWmRegisterProcess, mgn, LPARAM(::GetCurrentProcessId()));
  // SendMessageW also yields 0 when the parent window is invalid, so that counts as a refusal and
  // the earlier ShowMainForm setting returns.
  if (accepted < 1) forms::Application().ShowMainForm = showMainForm;
  return accepted > 0;
}

void TWorkbenchApp::LoadFinished() {
  ::PostMessageW(GetParentHD(), wm::kWmLoadFinished, WPARAM(MgnAddr()),
                 LPARAM(::GetCurrentProcessId()));
}

}  // namespace windows
