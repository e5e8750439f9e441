// The StdCtrls and Mask units: TButton, TLabel, TEdit, TCheckBox, TMemo and TMaskEdit, made on a
// form by scripts (TButton.Create(Self)) with their common properties and their events.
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
  const script::HostClass* made = &cls;
  env.AddMethod(cls, "constructor Create(AOwner: TComponent)", [made, kind](script::NativeArgs& a) {
    auto* owner = dynamic_cast<ControlRef*>(a.Cell(0).Obj());
    auto control = std::make_shared<StdControlRef>(made, kind, owner ? owner->Handle() : nullptr);
    if (!control->Alive()) throw script::Error("The control could not be created");
    KeepWhileItsWindowExists(control);
    a.Result().SetObj(std::move(control));
  });
}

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
    if (c.OnClick) c.OnClick();
  });
}

void AddEditCalls(script::Environment& env, script::HostClass& edit) {
  env.AddProperty(
      edit, "property ReadOnly: Boolean",
      [](script::NativeArgs& a) {
        a.Result().SetBool((::GetWindowLongPtrW(Window(a), GWL_STYLE) & ES_READONLY) != 0);
      },
      [](script::NativeArgs& a) { ::SendMessageW(Window(a), EM_SETREADONLY, a.Int(0) != 0, 0); });
  env.AddProperty(
      edit, "property MaxLength: Integer",
      [](script::NativeArgs& a) {
        const LRESULT limit = ::SendMessageW(Window(a), EM_GETLIMITTEXT, 0, 0);
        a.Result().SetInt(limit >= 0x7FFFFFFE ? 0 : limit);  // 0: no limit
      },
      [](script::NativeArgs& a) {
        ::SendMessageW(Window(a), EM_SETLIMITTEXT, static_cast<WPARAM>(a.Int(0)), 0);
      });
  env.AddMethod(edit, "procedure Clear",
                [](script::NativeArgs& a) { ::SetWindowTextW(Window(a), L""); });
  env.AddMethod(edit, "procedure SelectAll",
                [](script::NativeArgs& a) { ::SendMessageW(Window(a), EM_SETSEL, 0, -1); });
  AddEvent(env, edit, "property OnChange: TNotifyEvent", &forms::TStdControl::OnChange,
           &StdControlRef::onChange);
}

// A memo's lines as a string list: read from the memo before each use, written back after each
// change.
class MemoLines final : public script::StringList {
 public:
  MemoLines(const script::HostClass* cls, std::shared_ptr<StdControlRef> memo,
            std::function<bool(unsigned char)> isLeadByte)
      : StringList(cls, std::move(isLeadByte)), memo_(std::move(memo)) {}
  void Load() override { SetText(WindowTextAnsi(memo_->Handle())); }
  void Store() override { SetWindowTextAnsi(memo_->Handle(), Text()); }

 protected:
  bool FreeRequested() override { return false; }  // the memo's, not the script's

 private:
  std::shared_ptr<StdControlRef> memo_;
};

}  // namespace

void DeclareStdCtrls(script::Environment& env) {
  env.AddUnit("StdCtrls");
  const script::HostClass* winControl = env.FindClass("twincontrol");
  const script::HostClass* control = env.FindClass("tcontrol");

  script::HostClass& button = env.AddClass("TButton", winControl);
  AddConstructor(env, button, forms::TStdControlKind::Button);
  AddEvent(env, button, "property OnClick: TNotifyEvent", &forms::TStdControl::OnClick,
           &StdControlRef::onClick);
  AddClick(env, button);

  script::HostClass& label = env.AddClass("TLabel", control);
  AddConstructor(env, label, forms::TStdControlKind::Label);
  AddEvent(env, label, "property OnClick: TNotifyEvent", &forms::TStdControl::OnClick,
           &StdControlRef::onClick);

  script::HostClass& check = env.AddClass("TCheckBox", winControl);
  AddConstructor(env, check, forms::TStdControlKind::CheckBox);
  AddEvent(env, check, "property OnClick: TNotifyEvent", &forms::TStdControl::OnClick,
           &StdControlRef::onClick);
  AddClick(env, check);
  env.AddProperty(
      check, "property Checked: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(Self(a).Control().Checked()); },
      [](script::NativeArgs& a) { Self(a).Control().SetChecked(a.Int(0) != 0); });

  script::HostClass& customEdit = env.AddClass("TCustomEdit", winControl);
  AddEditCalls(env, customEdit);
  script::HostClass& edit = env.AddClass("TEdit", &customEdit);
  AddConstructor(env, edit, forms::TStdControlKind::Edit);
  env.AddProperty(
      edit, "property PasswordChar: Char",
      [](script::NativeArgs& a) {
        a.Result().SetInt(::SendMessageW(Window(a), EM_GETPASSWORDCHAR, 0, 0) & 0xFF);
      },
      [](script::NativeArgs& a) {
        ::SendMessageW(Window(a), EM_SETPASSWORDCHAR, static_cast<WPARAM>(a.Int(0)), 0);
        ::InvalidateRect(Window(a), nullptr, TRUE);
      });

  script::HostClass& memo = env.AddClass("TMemo", &customEdit);
  AddConstructor(env, memo, forms::TStdControlKind::Memo);
  const script::HostClass* strings = env.FindClass("tstrings");
  env.AddProperty(
      memo, "property Lines: TStrings",
      [strings](script::NativeArgs& a) {
        Self(a).Control();  // the memo must still exist
        a.Result().SetObj(
            std::make_shared<MemoLines>(strings, Self(a).shared_from_this(), a.ctx.env.isLeadByte));
      },
      nullptr);
}

void DeclareMask(script::Environment& env) {
  env.AddUnit("Mask");
  script::HostClass& maskEdit = env.AddClass("TMaskEdit", env.FindClass("tcustomedit"));
  AddConstructor(env, maskEdit, forms::TStdControlKind::Edit);
  // The edit box shows the mask's literals and blanks; Text is what was entered.
  env.AddProperty(
      maskEdit, "property EditMask: string",
      [](script::NativeArgs& a) { a.Result().SetStr(Self(a).editMask); },
      [](script::NativeArgs& a) {
        HWND h = Window(a);
        const std::string text = EditMask(Self(a).editMask).Text(WindowTextAnsi(h));
        Self(a).editMask = a.Str(0);
        SetWindowTextAnsi(h, EditMask(a.Str(0)).EditText(text));
      });
  env.AddProperty(
      maskEdit, "property Text: string",
      [](script::NativeArgs& a) {
        const EditMask mask(Self(a).editMask);
        const std::string shown = WindowTextAnsi(Window(a));
        a.Result().SetStr(mask.Empty() ? shown : mask.Text(shown));
      },
      [](script::NativeArgs& a) {
        const EditMask mask(Self(a).editMask);
        SetWindowTextAnsi(Window(a), mask.Empty() ? a.Str(0) : mask.EditText(a.Str(0)));
      });
  env.AddProperty(
      maskEdit, "property EditText: string",
      [](script::NativeArgs& a) { a.Result().SetStr(WindowTextAnsi(Window(a))); },
      [](script::NativeArgs& a) { SetWindowTextAnsi(Window(a), a.Str(0)); });
  env.AddProperty(
      maskEdit, "property IsMasked: Boolean",
      [](script::NativeArgs& a) { a.Result().SetBool(!EditMask(Self(a).editMask).Empty()); },
      nullptr);
  env.AddMethod(maskEdit, "procedure ValidateEdit", [](script::NativeArgs& a) {
    if (!EditMask(Self(a).editMask).Valid(WindowTextAnsi(Window(a)))) {
      throw script::Error("Invalid input value. Use escape key to abandon changes");
    }
  });
}

}  // namespace scripthost
