#pragma once
// What scripts hold of windows: the owner form (Self), the application object and the controls
// scripts create on forms. Every call reaches the window through Handle(), which ends the script
// with a run-time error when the window has gone (a script may outlive its form, or close it).
// Main thread only.
#include <windows.h>

#include <memory>
#include <string>

#include "script/Classes.h"

namespace forms {
class TForm;
}
namespace script {
class Instance;
}

namespace scripthost {

class ControlRef : public script::ComponentObject {
 public:
  using ComponentObject::ComponentObject;
  // Throws script::Error when the window no longer exists.
  virtual HWND Handle() const = 0;
  virtual void SetVisible(bool visible) { ::ShowWindow(Handle(), visible ? SW_SHOW : SW_HIDE); }
  std::weak_ptr<Object> parent;  // the control scripts set as Parent
};

// A form: the host's (the owner form, which Free leaves alone) or one a script made
// (TForm.Create), which Free releases. Like every form, a script's is owned by the application
// object; its window goes with its owner's. A form freed otherwise (with its owner, by the host)
// may be followed by another at the same address: a reference knows its own form by more than
// the address, so that it never reaches the other one.
class FormRef final : public ControlRef {
 public:
  // The host's form, known by the window it has now.
  FormRef(const script::HostClass* cls, forms::TForm* form);
  // A form the script made; `life` expires when the form goes.
  FormRef(const script::HostClass* cls, forms::TForm* form, std::weak_ptr<const int> life);
  // Throws script::Error when the form (or its window) no longer exists.
  forms::TForm& Form() const;
  HWND Handle() const override;
  void SetVisible(bool visible) override;
  // Shows the form modally (a script's form, or the host's while hidden) for the run `run`: its
  // modal result. A form the script frees meanwhile goes once its modal show has ended.
  int ShowModal(const script::Instance* run);

 protected:
  bool FreeRequested() override;

 private:
  friend void EndModalShowsOf(const script::Instance* run);
  bool Alive() const;
  forms::TForm* form_;
  HWND window_ = nullptr;          // the host's form: its window when the reference was made
  std::weak_ptr<const int> life_;  // a script's form
  bool madeByScript_;
};

// Halt in an event routine ends its script: the modal shows that script's run waits on end too.
void EndModalShowsOf(const script::Instance* run);

// The constructor of a class scripts cannot make objects of (TControl.Create): a run-time error
// that says why.
void AddRefusingConstructor(script::Environment& env, script::HostClass& cls,
                            const std::string& why);

// The values of Application and Self as scripts hold them (Self is nil without a form).
std::shared_ptr<script::Object> ApplicationObject(const script::Environment& env);
std::shared_ptr<script::Object> FormObject(const script::Environment& env, forms::TForm* form);

// The window of a control argument (a TWinControl parameter); null for nil.
HWND WindowOf(const script::Value& control);

// A window's text in the ANSI code page, and the other way.
std::string WindowTextAnsi(HWND window);
void SetWindowTextAnsi(HWND window, const std::string& ansi);

}  // namespace scripthost
