// The Forms unit: TForm (the owner form scripts see as Self) and TApplication.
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

}  // namespace

forms::TForm& FormRef::Form() const {
  if (!forms::Application().Exists(form_)) throw script::Error("The form no longer exists");
  return *form_;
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
  auto self = [](script::NativeArgs& a) -> forms::TForm& { return a.Self<FormRef>().Form(); };
  env.AddMethod(form, "procedure Close", [self](script::NativeArgs& a) { self(a).Close(); });
  env.AddMethod(form, "procedure BringToFront",
                [self](script::NativeArgs& a) { self(a).BringToFront(); });

  script::HostClass& app = env.AddClass("TApplication", env.FindClass("tcomponent"));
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
  auto* ref = static_cast<ControlRef*>(control.Obj());
  return ref ? ref->Handle() : nullptr;
}

}  // namespace scripthost
