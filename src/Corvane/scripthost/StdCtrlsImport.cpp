// The StdCtrls and Mask units: TButton, TLabel, TEdit, TCheckBox, TRadioButton, TMemo, TListBox,
// TComboBox, TGroupBox and TMaskEdit, made on a form by scripts (TButton.Create(Self)) with their
// common properties and their events.
#include "Win/Ansi.h"
#include "script/Program.h"
#include "scripthost/EditMask.h"
#include "scripthost/StdControlRef.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

StdControlRef& Self(script::NativeArgs& a) { return a.Self<StdControlRef>(); }
HWND Window(script::NativeArgs& a) { return Self(a).Handle(); }

// The class's constructor: the control on the owner's window (a form or a control of one).
void AddConstructor(script::Environment& env, script::HostClass& cls, forms::TStdControlKind kind) {
  // The lambda keeps this pointer for later calls, so the class must stay at the same address for
  // as long as scripts can create controls.
  const script::HostClass* made = &cls;
  env.AddMethod(cls, "constructor Create(AOwner: TComponent)", [made, kind](script::NativeArgs& a) {
    // An owner that is nil or not a ControlRef gives a null parent window here rather than an
    // error; the Alive check below then decides whether a control came out of it.
    auto* owner = dynamic_cast<ControlRef*>(a.Cell(0).Obj());
    auto control = std::make_shared<StdControlRef>(made, kind, owner ? owner->Handle() : nullptr);
    if (!control->Alive()) throw script::Error("The control could not be created");
    // Needed because the script may drop its variable at once: without this second reference, the
    // control would go with the last script variable that holds it.
    KeepWhileItsWindowExists(control);
    a.Result().SetObj(std::move(control));
  });
}

// Ties a script property to two members that belong together: the callback the control calls and
// the slot that remembers the script's routine. Reading returns the slot; writing hands both to
// SetEvent. Pass a matching pair, or the property would report a routine other than the one that
// runs.
void AddEvent(script::Environment& env, script::HostClass& cls, const char* decl,
              std::function<void()> forms::TStdControl::*event,
              std::shared_ptr<script::Object> StdControlRef::*slot) {
  env.AddProperty(
      cls, decl, [slot](script::NativeArgs& a) { a.Result().SetObj(Self(a).*slot); },
      [event, slot](script::NativeArgs& a) {
        Self(a).SetEvent(event, Self(a).*slot, a.Cell(0).ObjShared());
      });
}

// TButton.Click and friends: the OnClick routine, as a click would call it.
void AddClick(script::Environment& env, script::HostClass& cls) {
  env.AddMethod(cls, "procedure Click", [](script::NativeArgs& a) {
    forms::TStdControl& c = Self(a).Control();
    // Calls the callback directly instead of sending the window a click, and does nothing when no
    // routine is set.
    if (c.OnClick) c.OnClick();
  });
}

void AddOnClick(script::Environment& env, script::HostClass& cls) {
  AddEvent(env, cls, "property OnClick: TNotifyEvent", &forms::TStdControl::OnClick,
           &StdControlRef::onClick);
}

// TCheckBox and TRadioButton.
void DeclareCheckable(script::Environment& env, const char* name, forms::TStdControlKind kind) {
  // The parent class is looked up by its lower-case name, so it must have been declared before
  // this runs.
  script::HostClass& cls = env.AddClass(name, env.FindClass("twincontrol"));
  AddConstructor(env, cls, kind);
  AddOnClick(env, cls);
  AddClick(env, cls);
  env.AddProperty(
      cls, "property Checked: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(Self(a).Control().Checked()); },
      [](script::NativeArgs& a) { Self(a).Control().SetChecked(a.Int(0) != 0); });
}

// Registered once on TCustomEdit and inherited by TEdit, TMemo and TMaskEdit. Apart from OnChange,
// nothing is stored on this side: each read and write goes to the edit window, which holds the
// only state.
void AddEditCalls(script::Environment& env, script::HostClass& edit) {
  env.AddProperty(
      edit, "property ReadOnly: Boolean",
      [](script::NativeArgs& a) {
        // EM_SETREADONLY changes this style bit, so reading the style gives back what the setter
        // did.
        a.Result().SetBool((::GetWindowLongPtrW(Window(a), GWL_STYLE) & ES_READONLY) != 0);
      },
      [](script::NativeArgs& a) { ::SendMessageW(Window(a), EM_SETREADONLY, a.Int(0) != 0, 0); });
  env.AddProperty(
      edit, "property MaxLength: Integer",
      [](script::NativeArgs& a) {
        const LRESULT limit = ::SendMessageW(Window(a), EM_GETLIMITTEXT, 0, 0);
        // For a single-line edit box, Windows turns a limit of 0 into 0x7FFFFFFE. Mapping that
        // back lets a script that wrote 0 read 0, while a limit such as 100 comes back unchanged.
        a.Result().SetInt(limit >= 0x7FFFFFFE ? 0 : limit);  // 0: no limit
      },
      [](script::NativeArgs& a) {
        ::SendMessageW(Window(a), EM_SETLIMITTEXT, static_cast<WPARAM>(a.Int(0)), 0);
      });
  env.AddMethod(edit, "procedure Clear",
                [](script::NativeArgs& a) { ::SetWindowTextW(Window(a), L""); });
  // For EM_SETSEL, start 0 with end -1 means the whole text, whatever its length.
  env.AddMethod(edit, "procedure SelectAll",
                [](script::NativeArgs& a) { ::SendMessageW(Window(a), EM_SETSEL, 0, -1); });
  AddEvent(env, edit, "property OnChange: TNotifyEvent", &forms::TStdControl::OnChange,
           &StdControlRef::onChange);
}

// What a control shows as a string list (a memo's lines, a list box's items): read from the
// control before each use, written back after each change. Objects put in the list stay only
// until its next use.
class ControlStrings final : public script::StringList {
 public:
  using LoadFn = void (*)(StdControlRef&, ControlStrings&);
  using StoreFn = void (*)(StdControlRef&, const ControlStrings&);
  // The load and store functions make up the whole difference between a memo's lines and a list's
  // items, so one class serves both.
  ControlStrings(const script::HostClass* cls, std::shared_ptr<StdControlRef> control,
                 std::function<bool(unsigned char)> isLeadByte, LoadFn load, StoreFn store)
      : StringList(cls, std::move(isLeadByte)),
        control_(std::move(control)),
        load_(load),
        store_(store) {}
  void Load() override { load_(*control_, *this); }
  void Store() override { store_(*control_, *this); }

 protected:
  bool FreeRequested() override { return false; }  // the control's, not the script's

 private:
  // Shared, so a list that a script keeps in a variable keeps the control object alive. The window
  // may still go before the list does.
  std::shared_ptr<StdControlRef> control_;
  LoadFn load_;
  StoreFn store_;
};

// Lines pass through the window as one text: loading splits it with SetText, and storing joins the
// list with Text and replaces everything the memo shows.
void LoadLines(StdControlRef& memo, ControlStrings& lines) {
  lines.SetText(WindowTextAnsi(memo.Handle()));
}
void StoreLines(StdControlRef& memo, const ControlStrings& lines) {
  SetWindowTextAnsi(memo.Handle(), lines.Text());
}
void LoadItems(StdControlRef& list, ControlStrings& items) {
  // Load runs before each use, so the old items must go first; otherwise a list of 3 would hold 6
  // after the second use.
  items.items.clear();
  for (const std::wstring& item : list.Control().Items()) items.Add(win::WideToAnsi(item));
}
// Only the texts go back to the control, and the whole list is replaced even when a single item
// has changed.
void StoreItems(StdControlRef& list, const ControlStrings& items) {
  std::vector<std::wstring> texts;
  for (const auto& item : items.items) texts.push_back(win::AnsiToWide(item.text));
  list.Control().SetItems(texts);
}

// A TStrings property of a control (Lines, Items): read gives the control's list; write copies
// the texts of another list into it.
void AddStringsProperty(script::Environment& env, script::HostClass& cls, const char* decl,
                        ControlStrings::LoadFn load, ControlStrings::StoreFn store) {
  const script::HostClass* strings = env.FindClass("tstrings");
  // Makes a new list object at each read. Two reads of the same property give different objects,
  // and they agree only because each loads from the control before it is used.
  auto list = [strings, load, store](script::NativeArgs& a) {
    Self(a).Control();  // the control must still exist
    // shared_from_this needs a control that a shared_ptr already owns, which the make_shared in
    // AddConstructor ensures.
    return std::make_shared<ControlStrings>(strings, Self(a).shared_from_this(),
                                            a.ctx.env.isLeadByte, load, store);
  };
  env.AddProperty(
      cls, decl, [list](script::NativeArgs& a) { a.Result().SetObj(list(a)); },
      [list](script::NativeArgs& a) {
        script::StringList& from = script::StringsArg(a, 0);
        // The source may itself be the list of another control, whose items are only as fresh as
        // its last load.
        from.Load();
        // Copied out before the target is touched, so assigning a control's list to that same
        // control does not read items while they are being replaced.
        std::vector<std::string> texts;
        for (const auto& item : from.items) texts.push_back(item.text);
        script::FillStrings(*list(a), texts);
      });
}

// A list box's or combo box's selected item (-1: none) and its items.
void AddListCalls(script::Environment& env, script::HostClass& cls) {
  AddStringsProperty(env, cls, "property Items: TStrings", &LoadItems, &StoreItems);
  env.AddProperty(
      cls, "property ItemIndex: Integer",
      [](script::NativeArgs& a) { a.Result().SetInt(Self(a).Control().ItemIndex()); },
      [](script::NativeArgs& a) { Self(a).Control().SetItemIndex(static_cast<int>(a.Int(0))); });
  // Clearing is storing an empty list, the same path that changes to Items take.
  env.AddMethod(cls, "procedure Clear",
                [](script::NativeArgs& a) { Self(a).Control().SetItems({}); });
  AddOnClick(env, cls);
}

}  // namespace

// The order matters. TControl and TWinControl must already be declared, TCustomEdit must come
// before TEdit and TMemo, and DeclareMask must run after this because it looks TCustomEdit up.
void DeclareStdCtrls(script::Environment& env) {
  env.AddUnit("StdCtrls");
  const script::HostClass* winControl = env.FindClass("twincontrol");
  const script::HostClass* control = env.FindClass("tcontrol");

  script::HostClass& button = env.AddClass("TButton", winControl);
  AddConstructor(env, button, forms::TStdControlKind::Button);
  AddOnClick(env, button);
  AddClick(env, button);

  // Descends from TControl, not TWinControl, so scripts do not see the TWinControl members on a
  // label.
  script::HostClass& label = env.AddClass("TLabel", control);
  AddConstructor(env, label, forms::TStdControlKind::Label);
  AddOnClick(env, label);

  DeclareCheckable(env, "TCheckBox", forms::TStdControlKind::CheckBox);
  DeclareCheckable(env, "TRadioButton", forms::TStdControlKind::RadioButton);

  // Exists as the common parent that carries the edit members. Creating it directly raises the
  // message below, and the classes derived from it bring constructors of their own.
  script::HostClass& customEdit = env.AddClass("TCustomEdit", winControl);
  AddRefusingConstructor(env, customEdit,
                         "Cannot create an instance of the abstract class TCustomEdit");
  AddEditCalls(env, customEdit);
  script::HostClass& edit = env.AddClass("TEdit", &customEdit);
  AddConstructor(env, edit, forms::TStdControlKind::Edit);
  env.AddProperty(
      edit, "property PasswordChar: Char",
      [](script::NativeArgs& a) {
        // Only the low byte is kept, as the script's characters are single ANSI bytes. 0 means
        // that the text is shown as typed.
        a.Result().SetInt(::SendMessageW(Window(a), EM_GETPASSWORDCHAR, 0, 0) & 0xFF);
      },
      [](script::NativeArgs& a) {
        ::SendMessageW(Window(a), EM_SETPASSWORDCHAR, static_cast<WPARAM>(a.Int(0)), 0);
        ::InvalidateRect(Window(a), nullptr, TRUE);
      });

  script::HostClass& memo = env.AddClass("TMemo", &customEdit);
  AddConstructor(env, memo, forms::TStdControlKind::Memo);
  AddStringsProperty(env, memo, "property Lines: TStrings", &LoadLines, &StoreLines);

  script::HostClass& listBox = env.AddClass("TListBox", winControl);
  AddConstructor(env, listBox, forms::TStdControlKind::ListBox);
  AddListCalls(env, listBox);
  AddEvent(env, listBox, "property OnDblClick: TNotifyEvent", &forms::TStdControl::OnDblClick,
           &StdControlRef::onDblClick);

  // Not derived from TCustomEdit, so it needs its own OnChange and has no ReadOnly or MaxLength
  // from there.
  script::HostClass& comboBox = env.AddClass("TComboBox", winControl);
  AddConstructor(env, comboBox, forms::TStdControlKind::ComboBox);
  AddListCalls(env, comboBox);
  AddEvent(env, comboBox, "property OnChange: TNotifyEvent", &forms::TStdControl::OnChange,
           &StdControlRef::onChange);

  script::HostClass& groupBox = env.AddClass("TGroupBox", winControl);
  AddConstructor(env, groupBox, forms::TStdControlKind::GroupBox);
}

void DeclareMask(script::Environment& env) {
  env.AddUnit("Mask");
  script::HostClass& maskEdit = env.AddClass("TMaskEdit", env.FindClass("tcustomedit"));
  // The window is an ordinary edit box. The mask is kept only in the control object's editMask,
  // and each access below builds an EditMask from it anew.
  AddConstructor(env, maskEdit, forms::TStdControlKind::Edit);
  // The edit box shows the mask's literals and blanks; Text is what was entered.
  env.AddProperty(
      maskEdit, "property EditMask: string",
      [](script::NativeArgs& a) { a.Result().SetStr(Self(a).editMask); },
      [](script::NativeArgs& a) {
        HWND h = Window(a);
        // The entered text must be taken out with the old mask before the new one is stored. The
        // other way round, the new mask would be applied to literals and blanks that the old one
        // had put there.
        const std::string text = EditMask(Self(a).editMask).Text(WindowTextAnsi(h));
        Self(a).editMask = a.Str(0);
        SetWindowTextAnsi(h, EditMask(a.Str(0)).EditText(text));
      });
  env.AddProperty(
      maskEdit, "property Text: string",
      [](script::NativeArgs& a) {
        const EditMask mask(Self(a).editMask);
        const std::string shown = WindowTextAnsi(Window(a));
        // Without a mask there are no literals to strip, so the shown text is the entered text;
        // the setter makes the same distinction.
        a.Result().SetStr(mask.Empty() ? shown : mask.Text(shown));
      },
      [](script::NativeArgs& a) {
        const EditMask mask(Self(a).editMask);
        SetWindowTextAnsi(Window(a), mask.Empty() ? a.Str(0) : mask.EditText(a.Str(0)));
      });
  // The raw text of the window in both directions: a write does not pass through the mask, so
  // ValidateEdit may reject it afterwards.
  env.AddProperty(
      maskEdit, "property EditText: string",
      [](script::NativeArgs& a) { a.Result().SetStr(WindowTextAnsi(Window(a))); },
      [](script::NativeArgs& a) { SetWindowTextAnsi(Window(a), a.Str(0)); });
  env.AddProperty(
      maskEdit, "property IsMasked: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(!EditMask(Self(a).editMask).Empty()); },
      nullptr);
  env.AddMethod(maskEdit, "procedure ValidateEdit", [](script::NativeArgs& a) {
    // Checks what the box shows, literals and blanks included, not the stripped text that Text
    // returns.
    if (!EditMask(Self(a).editMask).Valid(WindowTextAnsi(Window(a)))) {
      throw script::Error("Invalid input value. Use escape key to abandon changes");
    }
  });
}

}  // namespace scripthost
