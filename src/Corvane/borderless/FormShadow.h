#pragma once
// TFormShadow: the soft drop shadow of a border-less form. A layered pop-up window, 16 pixels
// larger than the form on every side, kept directly behind the form in the Z order; it follows
// the form by hooking the form's window procedure (moves, sizes, activation, visibility) and
// hides while the form is minimised, maximised or hidden. It shares the form's owner, so that it
// stays with the form when an owner lifts the windows it owns. Where the form lies it is wholly
// clear: the system never finds a shown part of it under the form (which would lift it above the
// form), and were it ever above the form, the live form would still show. Mouse input
// passes through it to the windows below. One timer serves activation (200 ms), a check that the
// shadow still lies behind the form (200 ms after a placement) and the watchdog (every 5 s: the
// form gone or hidden hides the shadow, otherwise the shadow goes back behind it if needed).
// Main thread only.
#include <windows.h>

#include <memory>

#include "borderless/ShadowPixels.h"
#include "forms/Timer.h"

namespace borderless {

// Posted to the shadow's window: rebuild and place the shadow (ResetShadow).
inline constexpr UINT kWmResetShadow = 2028;

class TFormShadow {
 public:
  TFormShadow();
  // Unhooks the form and destroys the window.
  ~TFormShadow();
  TFormShadow(const TFormShadow&) = delete;
  TFormShadow& operator=(const TFormShadow&) = delete;

  // Follows `form` (nullptr: none): unhooks the previous one, hooks this one, rebuilds.
  void SetParentForm(HWND form);
  HWND ParentForm() const { return FForm; }
  // On: takes effect 200 ms later (the form may still be laying itself out). Off: at once, and
  // the shadow hides.
  void SetActive(bool on);
  bool Active() const { return FActive; }
  void SetShadowColor(COLORREF color);
  void SetShadowOffset(int pixels);
  void SetBlurAmount(int passes) { FBlurAmount = passes; }
  // Rebuilds and places the shadow.
  void ResetShadow();
  // Places the shadow for the form at (x, y); `flags` may carry SWP_HIDEWINDOW.
  void SetShowdownPos(int x, int y, UINT flags, bool force);

  HWND Handle() const { return hwnd_; }
  // The image the window shows and how often it was built (for checks).
  const Bitmap32& Blend() const { return FBlendBmp; }
  int RebuildCount() const { return rebuilds_; }

 private:
  // The shadow window procedure's member (win::MemberWindowProc).
  LRESULT ShadowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void MakeWindow();
  // The shadow's window, made anew when the system destroyed it with its owner; false when
  // there is none.
  bool HaveWindow();
  static LRESULT CALLBACK HookProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT HookedWndProc(HWND form, WNDPROC saved, UINT msg, WPARAM wp, LPARAM lp);
  void Hook(HWND form);
  void Unhook();
  void PositionChanging(const WINDOWPOS& pos);
  void PositionChanged(const WINDOWPOS& pos);
  void BuildBlend(int width, int height);
  // Marks a rebuild and, while active, rebuilds for the form's size.
  void RebuildForForm();
  void AdjustBlendMasks();
  void Refresh(UINT extraFlags);
  void Place(int formLeft, int formTop);
  void ShowShadow(bool show);
  void FollowOwner();
  // Puts the shadow directly behind the form again, shown or hidden as it is.
  void KeepBehindForm();
  void FollowShowing();
  bool FormShowing() const;
  bool FormNormal() const;
  void ActivationTimer();
  void RefreshTimer();
  void StartRefreshTimer();
  void Watchdog();

  HWND hwnd_ = nullptr;
  HWND FForm = nullptr;
  UINT FShowFlag = SWP_SHOWWINDOW;
  bool FActive = false;
  bool FPreActive = false;
  forms::TTimer FUpdateShadowTimer;
  int FShadowOffset = 0;
  COLORREF FShadowColor = 0;
  COLORREF FFormTransColor = CLR_INVALID;
  Bitmap32 FBlendBmp;
  Bitmap32 FBuferBmp;  // the template, made on the first build
  bool FNeedRebuildBlend = true;
  int FpreWidth = 0, FPreHeight = 0;
  bool FNeedCheckedWnd = false;
  int FBlurAmount = kDefaultBlurPasses;
  int rebuilds_ = 0;
};

}  // namespace borderless
