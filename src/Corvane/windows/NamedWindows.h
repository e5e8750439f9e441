#pragma once
// The names under which pages register the windows they open (the frame object's registry of
// named forms). Two kinds of window hold them: the browser windows and the web-core forms. A
// name is held by exactly one window of either kind: a page's Show looks it up across both, a
// Show naming a window of the other kind shows that window again instead of opening a second
// one, and a window that goes removes only the name it holds itself. Main thread only.
#include <string>

#include "forms/Form.h"

namespace windows {

// What a page's Show asks of a window of the other kind that holds the name.
struct NamedShow {
  std::string ansiUrl;
  int keepSession = 0;
  std::string formData;
  bool hasTitle = false;
  std::wstring title;
};

// A window that may hold a name.
class INamedWindow {
 public:
  // Shows the window again for a Show of its name: restored when minimised, at the URL, with
  // the page's data and title, in front.
  virtual void ShowByName(const NamedShow& show) = 0;

 protected:
  ~INamedWindow() = default;
};

// The live window registered under `name`, of either kind, or null.
forms::TForm* LiveNamedForm(const std::string& name);
// Registers `form` under `name`; true when the form now holds the name. A name left behind by
// a window that is gone is taken over; one that a live window holds is not.
bool RegisterFormName(const std::string& name, forms::TForm* form);
// Shows the window that holds the name again (a window of the other kind than the asking page's
// Show opens); false when it cannot be asked to.
bool ShowNamedWindow(forms::TForm* holder, const NamedShow& show);

}  // namespace windows
