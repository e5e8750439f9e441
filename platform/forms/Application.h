#pragma once
// The application object: the process's application window (adopted from a host program or made
// here), the main form, the message loop and the forms it owns. One per process; every method
// runs on the main thread (the thread that runs the message loop).
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/Events.h"

namespace forms {

class TForm;
class TControl;
class TTimer;

class TApplication {
 public:
  static TApplication& Instance();
  // At the end (library unload or process end) the remaining forms go first, while the
  // registries their controls and timers use still exist; then the own application window.
  ~TApplication();

  // Adopts the host program's application window (its title and icon become ours to set); a
  // handle that is no window is ignored.
  void Initialize(HWND hostWindow);
  // The application window; a hidden one of our own is made when none was adopted.
  HWND Handle();

  TForm* MainForm() const { return mainForm_; }
  void SetMainForm(TForm* form) { mainForm_ = form; }
  // Whether Run shows the main form first.
  bool ShowMainForm = true;

  // Runs the message loop until Terminate (or WM_QUIT).
  void Run();
  void Terminate();
  bool Terminated() const { return terminated_; }
  // True while the application object itself goes (the module ends): forms freed now must not
  // wait for threads, which cannot end while the module unloads.
  bool Ending() const { return ending_; }
  // Handles every pending message, then returns.
  void ProcessMessages();
  // Keeps handling messages for about `ms` milliseconds.
  void ProcessMessagesFor(DWORD ms);
  // Handles one message (waiting for it); false on WM_QUIT (which is posted again).
  bool HandleMessage();

  void SetTitle(const std::wstring& title);
  std::wstring Title() const { return title_; }
  // Big icon of the application window and icon of its window class.
  void SetIcon(HICON icon);
  HICON Icon() const { return icon_; }

  void Minimize();
  void Restore();
  void BringToFront();
  bool Minimized() const { return minimized_; }
  // Whether a window of this application has the focus.
  bool Active() const { return active_; }

  EventList<> OnActivate;
  EventList<> OnDeactivate;
  EventList<> OnMinimize;
  EventList<> OnRestore;

  // Forms are owned by the application: made here, freed by FreeForm/Release or at the end.
  template <typename T, typename... Args>
  T* CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = form.get();
    Adopt(std::move(form));
    raw->CreateHandle();
    return raw;
  }
  // The same for the application's main form: it is the main form already while its window is
  // made (its window styles may depend on that).
  template <typename T, typename... Args>
  T* CreateMainForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = form.get();
    Adopt(std::move(form));
    mainForm_ = raw;
    raw->CreateHandle();
    return raw;
  }
  // Frees the form now (its window is destroyed).
  void FreeForm(TForm* form);
  // Frees the form once the messages now queued have been handled: safe inside its handlers.
  void Release(TForm* form);
  bool Exists(const TForm* form) const;
  std::vector<TForm*> Forms() const;

  // Called by forms on WM_ACTIVATEAPP.
  void NotifyActivateApp(bool active);
  // Frees every form (end of the program or of a test).
  void FreeAllForms();

  // Registries of the controls (children of each window, in layout order) and of the timers.
  std::map<HWND, std::vector<TControl*>>& ControlLists() { return controlLists_; }
  std::map<UINT_PTR, TTimer*>& TimerList() { return timers_; }

 private:
  // Made and ended where the forms it owns are complete (ApplicationForms.cpp).
  TApplication();
  void Adopt(std::unique_ptr<TForm> form);
  // Run's first step: the main form shown when ShowMainForm asks for it (ApplicationForms.cpp).
  void ShowMainFormOnRun();
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  HWND handle_ = nullptr;
  bool ownWindow_ = false;
  TForm* mainForm_ = nullptr;
  bool ending_ = false;
  bool terminated_ = false;
  bool minimized_ = false;
  bool active_ = false;
  std::wstring title_;
  HICON icon_ = nullptr;
  // Declared before the forms: destroyed after them.
  std::map<HWND, std::vector<TControl*>> controlLists_;
  std::map<UINT_PTR, TTimer*> timers_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

inline TApplication& Application() { return TApplication::Instance(); }

// Where the system calls this layer back (window procedures, timers, the tray icon) the boundary
// guard (Win/BoundaryGuard.h) stops what a handler throws, so nothing unwinds through the
// system's frames, and logs it as an unhandled error of the application: "Error:" + its text.
inline constexpr char kHandlerBoundary[] = "Error:";

// Message that frees a form later (posted to the form's window by Release).
constexpr UINT CM_RELEASE = WM_APP + 0x3F00;

// The work area of the primary screen (without the taskbar).
RECT ScreenWorkArea();

}  // namespace forms
