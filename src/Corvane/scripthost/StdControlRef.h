#pragma once
// A control a script creates on a form (TButton.Create(Self)): the system's control window
// (forms::TStdControl) and the script procedures its events call. Like a component owned by its
// form, the control stays when the script's variables let go of it, until its window goes with
// the form or the script frees it. Main thread only.
#include <memory>

#include "forms/StdControls.h"
#include "scripthost/ControlObjects.h"

namespace scripthost {

class StdControlRef final : public ControlRef, public std::enable_shared_from_this<StdControlRef> {
 public:
  StdControlRef(const script::HostClass* cls, forms::TStdControlKind kind, HWND parent);
  HWND Handle() const override;
  forms::TStdControl& Control() const;
  bool Alive() const { return control_ && control_->Handle(); }
  // Sets an event (OnClick, OnChange, OnDblClick) to a script routine (a ScriptMethod) or nil.
  void SetEvent(std::function<void()> forms::TStdControl::*event, std::shared_ptr<Object>& slot,
                std::shared_ptr<Object> method);

  std::shared_ptr<Object> onClick, onChange, onDblClick;
  std::string editMask;  // TMaskEdit

 protected:
  bool FreeRequested() override;

 private:
  std::unique_ptr<forms::TStdControl> control_;
};

// Keeps a control while its window exists (its form owns it); forgets the ones that have gone.
void KeepWhileItsWindowExists(std::shared_ptr<StdControlRef> control);

}  // namespace scripthost
