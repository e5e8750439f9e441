#pragma once
// TfrmSubBrowser: the browser window of every page the framework shows in a window of its own,
// including the host's main browser window. Adds to TMainForm the tray icon of the application's
// main form, the close confirmation, minimising to the tray, pop-bubble windows and the messages
// to a caller window. Main thread only.
#include <windows.h>

#include <memory>

#include "forms/PopupMenu.h"
#include "forms/TrayIcon.h"
#include "windows/MainForm.h"

namespace windows {

class TfrmSubBrowser : public TMainForm {
 public:
  TfrmSubBrowser(corvane::TProcWebBrowserEventEx handler, const TOpenNewFormSet& record);
  ~TfrmSubBrowser() override;

  bool IsCallerBound() const override;
  void SetMainFormToFront() override;
  void MinWindow() override;
  // Hides the application to the tray (application's main form, tray modes 0 and 3 only).
  bool MinimizeToTray();
  void SetDisableCaFree(bool disable) { bDisableCaFree = disable; }
  forms::TTrayIcon* TrayIcon() { return FCnTrayIcon.get(); }
  forms::TPopupMenu& PopMenu() { return pmPopMenu; }
  // The debug buttons "调试", "刷新", "关闭" (nullptr until the debug switch showed them).
  forms::TFlatButton* DebugButton(int index) {
    forms::TFlatButton* buttons[] = {btnDebug.get(), btnRefresh.get(), btnDebugClose.get()};
    return index >= 0 && index < 3 ? buttons[index] : nullptr;
  }

 protected:
  void CreateParams(forms::TCreateParams& params) override;
  void OnCreate() override;
  void OnShow() override;
  void OnActivate() override;
  void OnCloseQuery(bool& canClose) override;
  void OnClose(forms::TCloseAction& action) override;
  void OnDestroy() override;
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  HWND CallerWindow() const;
  void BringFront(WPARAM wp);
  void ShowDebugButtons();
  void EnableParentWebForm();
  void TrayBlink();
  void ShowApplication();

  std::unique_ptr<forms::TTrayIcon> FCnTrayIcon;
  forms::TPopupMenu pmPopMenu;
  HWND FcurActiveWnd = nullptr;
  DWORD FInitPopTime = 0;
  HWND FCurFocus = nullptr;
  bool bDisableCaFree = false;
  bool bTrayBalloonShown = false;
  bool bShowingEmptyIcon = false;
  bool bRegistered = false;
  // "调试", "刷新", "关闭": shown when the page's debug switch is on.
  std::unique_ptr<forms::TFlatButton> btnDebug, btnRefresh, btnDebugClose;
};

// A browser window made from the record and initialised from it, as the application's main form
// when asked.
TfrmSubBrowser* CreateSubBrowser(corvane::TProcWebBrowserEventEx handler,
                                 const TOpenNewFormSet& record, bool asAppMainForm = false);

}  // namespace windows
