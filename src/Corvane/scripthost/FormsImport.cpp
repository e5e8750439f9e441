// The Forms unit: TForm (the owner form scripts see as Self, and the forms scripts make) and
// TApplication.
#include <algorithm>
#include <vector>

#include "Win/Ansi.h"
#include "Win/HandleFields.h"
#include "forms/Application.h"
#include "forms/Form.h"
#include "forms/Seams.h"
#include "script/Runtime.h"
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

// A form a script makes, with the token its references know it by.
class ScriptForm final : public forms::TForm {
 public:
  explicit ScriptForm(HWND owner) : TForm(L"TForm", owner) {}
  std::weak_ptr<const int> Life() const { return life_; }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// The forms scripts made that the application may still own.
struct MadeForm {
  ScriptForm* form;
  std::weak_ptr<const int> life;
};
std::vector<MadeForm>& ScriptForms() {
  static std::vector<MadeForm> made;
  return made;
}

// Frees the forms of scripts whose window went with their owner's (none is in a modal show: its
// window is gone, so the show has ended) and forgets the ones freed otherwise.
void FreeFormsWithoutWindows() {
  std::erase_if(ScriptForms(), [](const MadeForm& made) {
    if (made.life.expired()) return true;
    if (made.form->Handle() || made.form->InModalShow()) return false;
    forms::Application().FreeForm(made.form);
    return true;
  });
}

// The modal shows scripts started, innermost last, with the run that waits on each.
struct ModalShow {
  FormRef* form;
  const script::Instance* run;
};
std::vector<ModalShow>& ModalShows() {
  static std::vector<ModalShow> shows;
  return shows;
}

}  // namespace

FormRef::FormRef(const script::HostClass* cls, forms::TForm* form)
    : ControlRef(cls), form_(form), window_(form->Handle()), madeByScript_(false) {}

FormRef::FormRef(const script::HostClass* cls, forms::TForm* form, std::weak_ptr<const int> life)
    : ControlRef(cls), form_(form), life_(std::move(life)), madeByScript_(true) {}

// A script's form by its life token; the host's by its address in the application's list and the
// window it had (a form made later at the same address has another window).
bool FormRef::Alive() const {
  if (madeByScript_) return !life_.expired();
  return forms::Application().Exists(form_) && form_->Handle() == window_;
}

forms::TForm& FormRef::Form() const {
  if (!Alive() || !form_->Handle()) throw script::Error("The form no longer exists");
  return *form_;
}

int FormRef::ShowModal(const script::Instance* run) {
  forms::TForm& form = Form();
  if (form.Visible()) throw script::Error("Cannot make a visible window modal");
  auto& shows = ModalShows();
  shows.push_back({this, run});
  struct Pop {
    std::vector<ModalShow>& shows;
    ~Pop() { shows.pop_back(); }
  } pop{shows};
  const int result = form.ShowModal();
  if (Freed() && Alive()) forms::Application().Release(form_);  // freed during the show
  return result;
}

void EndModalShowsOf(const script::Instance* run) {
  for (const ModalShow& show : ModalShows()) {
    if (show.run == run && show.form->Alive()) {
      show.form->form_->SetModalResult(forms::mrCancel);
    }
  }
}

bool FormRef::FreeRequested() {
  if (!madeByScript_) return false;
  auto& app = forms::Application();
  if (!Alive()) return true;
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
    ScriptForm* made = nullptr;
    try {
      made = forms::Application().CreateForm<ScriptForm>(ownerWindow);
    } catch (const forms::EWindowCreateError& e) {
      throw script::Error(std::string("The form could not be created: ") + e.what());
    }
    ScriptForms().push_back({made, made->Life()});
    a.Result().SetObj(std::make_shared<FormRef>(formClass, made, made->Life()));
  });
  auto self = [](script::NativeArgs& a) -> forms::TForm& { return a.Self<FormRef>().Form(); };
  env.AddMethod(form, "procedure Close", [self](script::NativeArgs& a) { self(a).Close(); });
  env.AddMethod(form, "procedure BringToFront",
                [self](script::NativeArgs& a) { self(a).BringToFront(); });
  env.AddMethod(form, "function ShowModal: Integer", [](script::NativeArgs& a) {
    a.Result().SetInt(a.Self<FormRef>().ShowModal(a.ctx.instance));
  });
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
