/*
 * Finds, claims and shows windows by name; the registry can still return a form that is gone, so
 * LiveNamedForm checks it with the application first.
 */
#include "windows/NamedWindows.h"

#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "forms/Application.h"
#include "shell/Quillon.h"

namespace windows {

forms::TForm* LiveNamedForm(const std::string& name) {
  auto* form = static_cast<forms::TForm*>(shell::GetQuillon().GetForm(name));
  return form && forms::Application().Exists(form) ? form : nullptr;
}

bool RegisterFormName(const std::string& name, forms::TForm* form) {
  shell::TQuillon& quillon = shell::GetQuillon();
  if (quillon.AppendForm(name, form)) return true;
  // Only a name without a live holder is removed, and the append is then tried once more.
  if (!LiveNamedForm(name) && quillon.DeleteFrom(name) && quillon.AppendForm(name, form))
    return true;
  win::WriteLogMsgW(L"窗口名已被占用：" + win::AnsiToWide(name));
  return false;
}

bool ShowNamedWindow(forms::TForm* holder, const NamedShow& show) {
  auto* window = dynamic_cast<INamedWindow*>(holder);
  if (!window) return false;
  window->ShowByName(show);
  return true;
}

}  // namespace windows
