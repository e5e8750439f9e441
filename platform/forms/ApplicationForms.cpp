// What the application object does with the forms it owns, kept apart from its window and its
// message loop (Application.cpp) so that the application's unit needs no form while every form
// uses the application: the list of forms and their freeing, the main form's show, minimise,
// restore and bringing to the front, the forms re-owned to a host's window, and the end.
#include <algorithm>

#include "forms/Application.h"
#include "forms/Form.h"

namespace forms {

TApplication::TApplication() = default;

TApplication::~TApplication() {
  ending_ = true;
  while (!forms_.empty()) forms_.pop_back();
  if (ownWindow_ && handle_) ::DestroyWindow(handle_);
}

void TApplication::Initialize(HWND hostWindow) {
  // A handle that is no window (stale, or garbage from the host) is not adopted: the application
  // would give up its own window, and with it every form that window owns, for nothing.
  if (hostWindow && hostWindow != handle_ && ::IsWindow(hostWindow)) {
    if (ownWindow_ && handle_) {
      // Destroying an owner destroys the windows it owns: the forms move to the host's window
      // first.
      for (const auto& form : forms_) {
        if (form->Handle() && ::GetWindow(form->Handle(), GW_OWNER) == handle_) {
          form->SetOwner(hostWindow);
        }
      }
      ::DestroyWindow(handle_);
    }
    handle_ = hostWindow;
    ownWindow_ = false;
  }
  terminated_ = false;
}

void TApplication::ShowMainFormOnRun() {
  if (ShowMainForm && mainForm_ && Exists(mainForm_)) mainForm_->Show();
}

void TApplication::Minimize() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle()) {
    ::ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
  }
  if (!minimized_) {
    minimized_ = true;
    OnMinimize();
  }
}

void TApplication::Restore() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle() && ::IsIconic(mainForm_->Handle())) {
    ::ShowWindow(mainForm_->Handle(), SW_RESTORE);
  }
  if (minimized_) {
    minimized_ = false;
    OnRestore();
  }
}

void TApplication::BringToFront() {
  if (mainForm_ && Exists(mainForm_) && mainForm_->Handle()) {
    ::SetForegroundWindow(mainForm_->Handle());
  }
}

void TApplication::Adopt(std::unique_ptr<TForm> form) { forms_.push_back(std::move(form)); }

void TApplication::FreeForm(TForm* form) {
  auto it =
      std::find_if(forms_.begin(), forms_.end(), [form](const auto& f) { return f.get() == form; });
  if (it == forms_.end()) return;
  std::unique_ptr<TForm> owned = std::move(*it);
  forms_.erase(it);
  if (mainForm_ == form) mainForm_ = nullptr;
  owned->BeforeDestruction();
  owned.reset();  // the destructor may free further forms
}

void TApplication::Release(TForm* form) {
  if (!Exists(form)) return;
  if (form->Handle()) {
    ::PostMessageW(form->Handle(), CM_RELEASE, 0, 0);
  } else {
    FreeForm(form);
  }
}

bool TApplication::Exists(const TForm* form) const {
  return form && std::any_of(forms_.begin(), forms_.end(),
                             [form](const auto& f) { return f.get() == form; });
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> out;
  for (const auto& f : forms_) out.push_back(f.get());
  return out;
}

void TApplication::FreeAllForms() {
  while (!forms_.empty()) FreeForm(forms_.back().get());
  mainForm_ = nullptr;
  terminated_ = false;
  minimized_ = false;
}

}  // namespace forms
