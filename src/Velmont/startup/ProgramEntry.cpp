/*
 * Takes the process from its command line to the end of its message loop. RunProgram prepares COM
 * and the application, sends browser sub-processes off early, and runs the client inside a handler
 * that turns a std::exception into a message box and exit code 1. InitProgram settles the
 * application ID and the single instance. RunClient then updates, tries the hand-over, and only
 * after a refusal shows the splash and makes the main window. The paths are built by plain
 * appending, so appPath must end with a backslash.
 */
#include "startup/ProgramEntry.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "Binders/KQAccountBinder.h"
#include "Text/PathText.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/ModulePath.h"
#include "Win/ProcessInfo.h"
#include "context/VeskContext.h"
#include "corvane/HostHandler.h"
#include "framework/Application.h"
#include "framework/Corvane.h"
#include "framework/FrameworkLibrary.h"
#include "framework/StartupTimes.h"
#include "logic/CommandLineRules.h"
#include "logic/EnviParamsRules.h"
#include "outside/SiblingBinder.h"
#include "splash/SplashForm.h"
#include "startup/HandOff.h"
#include "startup/InstanceGuard.h"
#include "startup/StartupSteps.h"

namespace velmont::startup {
namespace {

// How long the hand-over road keeps handling messages before the process ends.
constexpr DWORD kHandOffLingerMs = 10000;

// Members are destroyed in reverse order, so the guard goes before the context it refers to.
struct Program {
  std::vector<std::wstring> args;
  std::wstring appPath;
  std::wstring appId;
  std::unique_ptr<context::TVeskContext> context;
  std::unique_ptr<TInstanceGuard> guard;
};

// The first instance answers true.
bool InitProgram(Program& p) {
  const logic::StartFlags flags = logic::ReadStartFlags(p.args);
  p.context->SetStartFlags(flags.runInQov, flags.needOpenHelp);
  if (flags.runInQov) outside::KwbExtInterface().GetKWBInsertUpdateEvent();

  // If the file cannot be read, `envi` stays empty and ChooseAppId works with an empty configured
  // ID and the manifest.
  std::string envi;
  win::ReadFileBytes(p.appPath + L"Config\\EnviParams.cfg", envi);
  p.appId = logic::ChooseAppId(
      logic::ReadEnviParamsValue(win::StreamToText(envi), L"EnviParams", L"AppID", L""),
      p.context->ManifestFileText());
  p.context->SetAppID(p.appId);

  // The guard needs the final ID, because both the mutex and the message are named by it.
  p.guard =
      std::make_unique<TInstanceGuard>(p.appId, framework::Application().Handle(), *p.context);
  const bool first = p.guard->TakeInstance();

  const std::wstring account = p.appPath + L"KQAccount.dll";
  // This part runs for a later instance as well. Without the library, no modules are initialised
  // and no action worker is started, but the start-up goes on.
  if (win::FileExists(account)) {
    binders::LoadKQAccount(account, L"");
    p.context->InitAllModules();
    p.context->Router().StartActionWorker();
  }
  return first;
}

int RunClient(Program& p) {
  auto& times = framework::StartupTimes();
  times.StartTick = ::GetTickCount();
  StartEmergencyHelper(p.appPath);
  p.context = std::make_unique<context::TVeskContext>(p.appPath, framework::Application().Handle());

  if (!InitProgram(p)) {
    // A later instance ends whether or not the hand-over succeeds, so the answer is not used.
    TryHandOff({p.args, p.appPath});
    win::TerminateSelf();
    return 0;
  }

  auto splash = std::make_unique<splash::TfrmSplashFrm>(p.appPath);
  auto& corvane = framework::Corvane();
  corvane.InitWebCore(win::WideToAnsi(p.context->ManifestText()), false, true);
  CheckSoftReg(p.appPath);
  // A failed update is only logged; the installed version starts anyway.
  if (!corvane.UpdateApp("", -1)) corvane.WriteLogW(L"升级未能成功！");

  if (TryHandOff({p.args, p.appPath})) {
    // Freed before the ten seconds of message handling, so that a start of this program in that
    // time can become the first instance.
    p.guard->ReleaseMutex();
    framework::Application().ProcessMessagesFor(kHandOffLingerMs);
    win::TerminateSelf();
    return 0;
  }

  splash->Show();
  framework::Application().ProcessMessages();
  // The context owns the splash from here on, and the local pointer is empty.
  p.context->SetSplash(std::move(splash));
  corvane.AppContext().RegContext("VeskContext", p.context.get());
  // The main form and the registration above get the context as a raw pointer, so it has to live
  // until AppRun has returned.
  const HWND mainForm = corvane.InitMainForm(
      false, p.context.get(),
      corvane::MakeEventHandler<context::TVeskContext, &context::TVeskContext::OnMainFormEvent>(
          p.context.get()),
      "");
  p.context->SetMainFormHD(mainForm);
  p.context->SetCheckFlashTime();
  InitFinished(*p.context, p.appId);
  times.InitTime = times.Elapsed();
  corvane.AppRun();

  // A normal end of the loop: the workers end, then the account module is let go.
  p.guard.reset();
  // Comes after the guard, whose procedure uses the context when an instance message arrives.
  p.context.reset();
  binders::UnloadKQAccount();
  return 0;
}

}  // namespace

std::vector<std::wstring> ProgramArguments() {
  int count = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  // Starts at 1 to skip the program's name; if the split fails, the list stays empty.
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
  // One call frees the array together with its strings, which have been copied by then.
  if (argv) ::LocalFree(argv);
  return args;
}

int RunProgram(const std::vector<std::wstring>& args) {
  // The shell calls that start programs and the picture decoder want COM on this thread.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  framework::Application().Initialize();
  // Tested before any Program exists, so a sub-process takes no mutex and shows no splash.
  if (logic::IsBrowserSubProcess(args)) {
    // A browser sub-process runs only the engine's start-up.
    framework::Corvane().InitWebCore("", true, true);
    return 0;
  }
  Program p;
  p.args = args;
  p.appPath = text::FolderOf(win::ModulePath(nullptr));
  try {
    return RunClient(p);
  } catch (const std::exception& e) {
    // The framework missing, or the manifest unreadable: the program cannot start.
    ::MessageBoxW(nullptr, win::AnsiToWide(e.what()).c_str(), L"Velmont", MB_OK | MB_ICONERROR);
    return 1;
  }
}

}  // namespace velmont::startup
