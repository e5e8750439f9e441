#pragma once
// The system's standard controls as children of a window: push buttons, check boxes, one-line and
// multi-line edit boxes and labels. Each is the system's own control window; the notifications
// it sends its parent (a click, a change of text) are taken from the parent's messages (the
// parent is subclassed once) and reach the control's OnClick and OnChange. A control's window
// goes with its parent's; Handle() is null afterwards. Main thread only.
#include <windows.h>

#include <functional>
#include <string>

namespace forms {

enum class TStdControlKind { Button, CheckBox, Edit, Memo, Label };

class TStdControl {
 public:
  // `parent` null: the control waits as a message-only window until SetParent.
  TStdControl(TStdControlKind kind, HWND parent);
  ~TStdControl();
  TStdControl(const TStdControl&) = delete;
  TStdControl& operator=(const TStdControl&) = delete;

  TStdControlKind Kind() const { return kind_; }
  HWND Handle() const { return hwnd_; }
  void SetParent(HWND parent);
  bool Checked() const;
  void SetChecked(bool checked);

  std::function<void()> OnClick;
  std::function<void()> OnChange;

 private:
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR data);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                      DWORD_PTR data);
  void Notified(WORD code);
  void WatchParent(HWND parent);

  TStdControlKind kind_;
  HWND hwnd_ = nullptr;
};

}  // namespace forms
