/*
 * Creates a system control window for each object and turns the notifications its parent receives
 * into the object's events. The constructor enters the window in a shared map and subclasses both
 * the control and its parent; ParentProc looks the sender up in that map and hands the code to
 * Notified, which picks the events by kind. ControlProc takes the entry out when the window is
 * destroyed, so a stale handle finds nothing. The item methods work through a table of messages
 * chosen by kind, as list boxes and combo boxes use different numbers for the same requests.
 */
#include "forms/StdControls.h"

#include <commctrl.h>

#include <map>

#include "Win/BoundaryGuard.h"
#include "Win/WindowClasses.h"
#include "forms/Application.h"

namespace forms {
namespace {

// The subclass id of this layer on a parent window and on its controls.
constexpr UINT_PTR kSubclassId = 0x53435254;  // "SCRT"

// The controls by window, so that a parent's notification finds its control.
std::map<HWND, TStdControl*>& Controls() {
  static std::map<HWND, TStdControl*> controls;
  return controls;
}

struct ClassAndStyle {
  const wchar_t* cls;
  DWORD style;
  DWORD exStyle;
  int width, height;  // a new control's size; a combo box's height includes its drop-down list
};

ClassAndStyle Look(TStdControlKind kind) {
  switch (kind) {
    case TStdControlKind::Button: return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, 75, 25};
    case TStdControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 75, 25};
    case TStdControlKind::Edit:
      return {L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, 75, 25};
    case TStdControlKind::Memo:
      return {L"EDIT", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE, 75, 25};
    // Without SS_NOTIFY a static control sends no STN_CLICKED, and a label's OnClick would not
    // run.
    case TStdControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOTIFY, 0, 75, 25};
    case TStdControlKind::ListBox:
      // LBS_NOTIFY makes the list box report selection changes and double clicks, which Notified
      // relies on.
      return {L"LISTBOX", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP,
              WS_EX_CLIENTEDGE, 121, 97};
    case TStdControlKind::ComboBox:
      return {L"COMBOBOX", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0, 145, 200};
    case TStdControlKind::RadioButton:
      return {L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP, 0, 113, 25};
    case TStdControlKind::GroupBox: return {L"BUTTON", BS_GROUPBOX, 0, 185, 105};
  }
  // Reached only by a value outside the enumeration.
  return {L"STATIC", 0, 0, 75, 25};
}

// The messages that reach a list box's or a combo box's items.
struct ListMessages {
  UINT count, textLength, text, remove, insert, getSelection, setSelection;
};
constexpr ListMessages kListBox{LB_GETCOUNT,     LB_GETTEXTLEN, LB_GETTEXT,  LB_DELETESTRING,
                                LB_INSERTSTRING, LB_GETCURSEL,  LB_SETCURSEL};
constexpr ListMessages kComboBox{CB_GETCOUNT,     CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_DELETESTRING,
                                 CB_INSERTSTRING, CB_GETCURSEL,    CB_SETCURSEL};

// Null for a kind without items; the item methods then do nothing, or answer with an empty list or
// -1.
const ListMessages* ListOf(TStdControlKind kind) {
  if (kind == TStdControlKind::ListBox) return &kListBox;
  if (kind == TStdControlKind::ComboBox) return &kComboBox;
  return nullptr;
}

}  // namespace

TStdControl::TStdControl(TStdControlKind kind, HWND parent) : kind_(kind) {
  const ClassAndStyle look = Look(kind);
  hwnd_ = ::CreateWindowExW(look.exStyle, look.cls, L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | look.style, 0, 0, look.width,
                            look.height, parent ? parent : HWND_MESSAGE, nullptr,
                            win::ThisModuleInstance(), nullptr);
  // The object stays usable without a window: its methods test hwnd_ first.
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  Controls()[hwnd_] = this;
  ::SetWindowSubclass(hwnd_, &TStdControl::ControlProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(this));
  // A control still waiting under HWND_MESSAGE has no parent to watch; SetParent does this later.
  if (parent) WatchParent(parent);
}

TStdControl::~TStdControl() {
  *alive_ = false;
  // Already null when the window went first, for instance with its parent; ControlProc has then
  // removed the map entry.
  if (!hwnd_) return;
  // The entry and the subclass go before the window, so that the messages sent by DestroyWindow no
  // longer reach this object.
  Controls().erase(hwnd_);
  ::RemoveWindowSubclass(hwnd_, &TStdControl::ControlProc, kSubclassId);
  ::DestroyWindow(hwnd_);
}

// A former parent keeps its subclass until it is destroyed, since other controls on it may still
// need it. A null parent is ignored, so a control cannot be made message-only again this way.
void TStdControl::SetParent(HWND parent) {
  if (!hwnd_ || !parent) return;
  ::SetParent(hwnd_, parent);
  WatchParent(parent);
}

void TStdControl::WatchParent(HWND parent) {
  // Idempotent: a parent with several controls is subclassed once.
  ::SetWindowSubclass(parent, &TStdControl::ParentProc, kSubclassId, 0);
}

bool TStdControl::Checked() const {
  return hwnd_ && ::SendMessageW(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void TStdControl::SetChecked(bool checked) {
  if (!hwnd_) return;
  ::SendMessageW(hwnd_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!checked || kind_ != TStdControlKind::RadioButton) return;
  const HWND parent = ::GetParent(hwnd_);
  // BM_SETCHECK changes only the button it is sent to, unlike a user's click on an automatic radio
  // button, so the others are unchecked here. All radio buttons made by this class under one
  // parent form a single group.
  for (const auto& [window, control] : Controls()) {
    if (control != this && control->kind_ == TStdControlKind::RadioButton &&
        ::GetParent(window) == parent) {
      ::SendMessageW(window, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

std::vector<std::wstring> TStdControl::Items() const {
  std::vector<std::wstring> items;
  const ListMessages* m = ListOf(kind_);
  if (!m || !hwnd_) return items;
  // An error answer is negative, so the loop is not entered.
  const LRESULT count = ::SendMessageW(hwnd_, m->count, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = ::SendMessageW(hwnd_, m->textLength, static_cast<WPARAM>(i), 0);
    // The reported length leaves out the terminator that the text message also writes, hence the +
    // 1: "abc" needs 4 characters. The resize below then cuts the string to the number copied, or
    // to empty on an error.
    std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const LRESULT got = ::SendMessageW(hwnd_, m->text, static_cast<WPARAM>(i),
                                       reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
    items.push_back(std::move(text));
  }
  return items;
}

void TStdControl::SetItems(const std::vector<std::wstring>& items) {
  const ListMessages* m = ListOf(kind_);
  if (!m || !hwnd_) return;
  // Only what follows the common start is replaced. With A, B, C in the list and A, B, D, E
  // wanted, kept becomes 2, C is removed, and D and E are inserted; a selection on B stays.
  const std::vector<std::wstring> now = Items();
  std::size_t kept = 0;
  while (kept < now.size() && kept < items.size() && now[kept] == items[kept]) ++kept;
  // Removed from the end, so that the indexes still to be removed do not shift.
  for (std::size_t i = now.size(); i > kept; --i) {
    ::SendMessageW(hwnd_, m->remove, static_cast<WPARAM>(i - 1), 0);
  }
  for (std::size_t i = kept; i < items.size(); ++i) {
    // Inserted at the end (an added item would be sorted into a sorted list).
    ::SendMessageW(hwnd_, m->insert, static_cast<WPARAM>(-1),
                   reinterpret_cast<LPARAM>(items[i].c_str()));
  }
}

int TStdControl::ItemIndex() const {
  const ListMessages* m = ListOf(kind_);
  if (!m || !hwnd_) return -1;
  const LRESULT index = ::SendMessageW(hwnd_, m->getSelection, 0, 0);
  // LB_ERR and CB_ERR, the answers for no selection, are both -1.
  return index < 0 ? -1 : static_cast<int>(index);
}

// An index of -1 clears the selection. These messages make the control send no selection
// notification, so neither OnClick nor OnChange runs.
void TStdControl::SetItemIndex(int index) {
  const ListMessages* m = ListOf(kind_);
  if (m && hwnd_) ::SendMessageW(hwnd_, m->setSelection, static_cast<WPARAM>(index), 0);
}

void TStdControl::Notified(WORD code) {
  using Event = std::function<void()> TStdControl::*;
  // A null entry ends the loop below. Only a combo box's selection change fills both places, with
  // OnClick before OnChange.
  Event events[2] = {nullptr, nullptr};  // in the order they are raised
  switch (kind_) {
    case TStdControlKind::Button:
    case TStdControlKind::CheckBox:
    case TStdControlKind::RadioButton:
    case TStdControlKind::Label:  // STN_CLICKED has the value of BN_CLICKED
      if (code == BN_CLICKED) events[0] = &TStdControl::OnClick;
      break;
    case TStdControlKind::Edit:
    case TStdControlKind::Memo:
      if (code == EN_CHANGE) events[0] = &TStdControl::OnChange;
      break;
    case TStdControlKind::ListBox:
      if (code == LBN_SELCHANGE) events[0] = &TStdControl::OnClick;
      if (code == LBN_DBLCLK) events[0] = &TStdControl::OnDblClick;
      break;
    case TStdControlKind::ComboBox:
      if (code == CBN_SELCHANGE) {
        events[0] = &TStdControl::OnClick;
        events[1] = &TStdControl::OnChange;
      }
      if (code == CBN_EDITCHANGE) events[0] = &TStdControl::OnChange;
      break;
    case TStdControlKind::GroupBox: break;
  }
  // A handler may set the event anew or free the control: each runs from a copy, and none after
  // the control has gone.
  const std::shared_ptr<const bool> alive = alive_;
  for (Event event : events) {
    // The flag is shared, so it can still be read once a handler has deleted the object. If
    // OnClick frees a combo box, the loop stops here before reading OnChange from freed memory.
    if (!event || !*alive) return;
    if (std::function<void()> handler = this->*event) handler();
  }
}

LRESULT CALLBACK TStdControl::ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                         DWORD_PTR) {
  return win::Guarded(kHandlerBoundary, LRESULT{0}, [&] {
    // For a control's notification lp is its window and the high word of wp the code; commands
    // from menus and accelerators have lp 0 and are only passed on.
    if (msg == WM_COMMAND && lp) {
      auto found = Controls().find(reinterpret_cast<HWND>(lp));
      // A child window not made by this class is not in the map, and its notification is left to
      // the parent.
      if (found != Controls().end()) found->second->Notified(HIWORD(wp));
    } else if (msg == WM_NCDESTROY) {
      ::RemoveWindowSubclass(hwnd, &TStdControl::ParentProc, kSubclassId);
    }
    // Passed on even after an event was raised, so that the parent's own procedure still sees the
    // message.
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  });
}

// The control's own messages: only its end, after which the object keeps no handle.
LRESULT CALLBACK TStdControl::ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                          DWORD_PTR data) {
  return win::Guarded(kHandlerBoundary, LRESULT{0}, [&] {
    if (msg == WM_NCDESTROY) {
      // The pointer given to SetWindowSubclass in the constructor. It is still valid here, because
      // the destructor removes this subclass before the object goes.
      auto* self = reinterpret_cast<TStdControl*>(data);
      ::RemoveWindowSubclass(hwnd, &TStdControl::ControlProc, kSubclassId);
      Controls().erase(hwnd);
      self->hwnd_ = nullptr;
    }
    return ::DefSubclassProc(hwnd, msg, wp, lp);
  });
}

}  // namespace forms
