// The Forms unit: TForm (the owner form scripts see as Self, and the forms scripts make) and
// TApplication.
#include <algorithm>
#include <vector>

#include "Win/Ansi.h"
#include "Win/HandleFields.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Seams.h"
#include "scripthost/ControlObjects.h"
#include "scripthost/Units.h"

namespace scripthost {
namespace {

class ApplicationRef final : public script::ComponentObject {
 public:
  using ComponentObject::ComponentObject;

 protected:
  bool FreeRequested() override { return false; }
};

// The forms scripts made that the application still owns.
std::vector<forms::TForm*>& ScriptForms() {
  static std::vector<forms::TForm*> made;
  return made;
}

// Frees the forms of scripts whose window went with their owner's (none is in a modal show: its
// window is gone, so the show has ended) and forgets the ones freed otherwise.
void FreeFormsWithoutWindows() {
  auto& app = forms::Application();
  std::erase_if(ScriptForms(), [&app](forms::TForm* form) {
    if (!app.Exists(form)) return true;
    if (form->Handle() || form->InModalShow()) return false;
    app.FreeForm(form);
    return true;
  });
}

}  // namespace

forms::TForm& FormRef::Form() const {
  if (!forms::Application().Exists(form_) || !form_->Handle()) {
    throw script::Error("The form no longer exists");
  }
  return *form_;
}

int FormRef::ShowModal() {
  forms::TForm& form = Form();
  if (form.Visible()) throw script::Error("Cannot make a visible window modal");
  const int result = form.ShowModal();
  if (Freed()) forms::Application().Release(form_);  // freed by a handler during the show
  return result;
}

bool FormRef::FreeRequested() {
  if (!madeByScript_) return false;
  auto& app = forms::Application();
  if (!app.Exists(form_)) return true;
  if (form_->InModalShow()) {
    form_->SetModalResult(forms::mrCancel);  // the show ends; ShowModal then releases the form
  } else {
    form_->Hide();
    app.Release(form_);  // after the messages queued now: a handler of the form may be running
  }
  return true;
}

HWND FormRef::Handle() const { return Form().Handle(); }

void FormRef::SetVisible(bool visible) {
  if (visible) {
    Form().Show();
  } else {
    Form().Hide();
  }
}

void DeclareForms(script::Environment& env) {
  env.AddUnit("Forms");
  const script::HostClass* winControl = env.FindClass("twincontrol");
  script::HostClass& form = env.AddClass("TForm", winControl);
  const script::HostClass* formClass = &form;
  // A hidden form of the forms layer, in front of its owner form's window (if any) and gone
  // with it.
  env.AddMethod(form, "constructor Create(AOwner: TComponent)", [formClass](script::NativeArgs& a) {
    auto* owner = dynamic_cast<FormRef*>(a.Cell(0).Obj());
    const HWND ownerWindow = owner ? owner->Handle() : nullptr;
    FreeFormsWithoutWindows();
    forms::TForm* made = nullptr;
    try {
      made = forms::Application().CreateForm<forms::TForm>(L"TForm", ownerWindow);
    } catch (const forms::EWindowCreateError& e) {
      throw script::Error(std::string("The form could not be created: ") + e.what());
    }
    ScriptForms().push_back(made);
    a.Result().SetObj(std::make_shared<FormRef>(formClass, made, true));
  });
  auto self = [](script::NativeArgs& a) -> forms::TForm& { return a.Self<FormRef>().Form(); };
  env.AddMethod(form, "procedure Close", [self](script::NativeArgs& a) { self(a).Close(); });
  env.AddMethod(form, "procedure BringToFront",
                [self](script::NativeArgs& a) { self(a).BringToFront(); });
  env.AddMethod(form, "function ShowModal: Integer",
                [](script::NativeArgs& a) { a.Result().SetInt(a.Self<FormRef>().ShowModal()); });
  // Setting it during a modal show ends the show with that result.
  env.AddProperty(
      form, "property ModalResult: Integer",
      [self](script::NativeArgs& a) { a.Result().SetInt(self(a).ModalResult()); },
      [self](script::NativeArgs& a) { self(a).SetModalResult(static_cast<int>(a.Int(0))); });

  script::HostClass& app = env.AddClass("TApplication", env.FindClass("tcomponent"));
  AddRefusingConstructor(env, app, "The application object cannot be created: use Application");
  env.AddProperty(
      app, "property Title: string",
      [](script::NativeArgs& a) {
        a.Result().SetStr(win::WideToAnsi(forms::Application().Title()));
      },
      [](script::NativeArgs& a) { forms::Application().SetTitle(win::AnsiToWide(a.Str(0))); });
  env.AddProperty(
      app, "property Handle: Cardinal",
      [](script::NativeArgs& a) {
        a.Result().SetInt(win::HandleField(forms::Application().Handle()));
      },
      nullptr);
  env.AddMethod(app, "procedure ProcessMessages",
                [](script::NativeArgs&) { forms::Application().ProcessMessages(); });
  env.AddMethod(
      app, "function MessageBox(Text, Caption: PChar; Flags: Integer): Integer",
      [](script::NativeArgs& a) {
        forms::TForm* main = forms::Application().MainForm();
        a.Result().SetInt(forms::MessageBoxTopmost(
            main ? main->Handle() : forms::Application().Handle(), win::AnsiToWide(a.Str(0)),
            win::AnsiToWide(a.Str(1)), static_cast<UINT>(a.Int(2))));
      });
}

std::shared_ptr<script::Object> ApplicationObject(const script::Environment& env) {
  return std::make_shared<ApplicationRef>(env.FindClass("tapplication"));
}

std::shared_ptr<script::Object> FormObject(const script::Environment& env, forms::TForm* form) {
  if (!form) return nullptr;
  return std::make_shared<FormRef>(env.FindClass("tform"), form);
}

HWND WindowOf(const script::Value& control) {
  auto* ref = dynamic_cast<ControlRef*>(control.Obj());
  return ref ? ref->Handle() : nullptr;
}

}  // namespace scripthost
