/*
 * Builds a fresh native menu from the stored items at each showing and turns the command id it
 * returns into the index of the handler to run.
 */
#include "forms/PopupMenu.h"

namespace forms {

void TPopupMenu::Add(std::wstring caption, std::function<void()> onClick) {
  items_.push_back({std::move(caption), std::move(onClick)});
}

void TPopupMenu::Popup(HWND owner, int x, int y) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  for (size_t i = 0; i < items_.size(); ++i) {
    ::AppendMenuW(menu, MF_STRING, i + 1, items_[i].Caption.c_str());
  }
  ::SetForegroundWindow(owner);
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
  ::DestroyMenu(menu);
  // Ids are index + 1 because TrackPopupMenu returns 0 when nothing is chosen: the third item has
  // id 3 and runs items_[2].
  if (chosen > 0) Click(chosen - 1);
}

void TPopupMenu::Click(size_t index) {
  if (index < items_.size() && items_[index].OnClick) items_[index].OnClick();
}

}  // namespace forms
