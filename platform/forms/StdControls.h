#pragma once
// The system's standard controls as children of a window: push buttons, check boxes, radio
// buttons, one-line and multi-line edit boxes, labels, list boxes, combo boxes and group boxes.
// Each is the system's own control window; the notifications it sends its parent (a click, a
// change of text or selection, a double click) are taken from the parent's messages (the parent
// is subclassed once) and reach the control's OnClick, OnChange and OnDblClick. A control's window
// goes with its parent's; Handle() is null afterwards. Main thread only.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace forms {

enum class TStdControlKind {
  Button,
  CheckBox,
  Edit,
  Memo,
  Label,
  ListBox,
  ComboBox,
  RadioButton,
  GroupBox
};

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
  // Check boxes and radio buttons. Checking a radio button unchecks the other radio buttons of
  // its parent.
  bool Checked() const;
  void SetChecked(bool checked);
  // List boxes and combo boxes: the items in order, and the selected one (-1: none).
  std::vector<std::wstring> Items() const;
  // Keeps the items the list already starts with (and so a selection among them).
  void SetItems(const std::vector<std::wstring>& items);
  int ItemIndex() const;
  void SetItemIndex(int index);

  // A click (of a button or label, or a selection made in a list box or combo box), a change of
  // an edit box's or combo box's text (or of the combo box's selection), a double click of a list
  // box's item.
  std::function<void()> OnClick;
  std::function<void()> OnChange;
  std::function<void()> OnDblClick;

 private:
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR data);
  static LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                      DWORD_PTR data);
  void Notified(WORD code);
  void WatchParent(HWND parent);

  TStdControlKind kind_;
  HWND hwnd_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once the object has gone
};

}  // namespace forms
