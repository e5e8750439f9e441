#pragma once
// A pop-up menu of text items, each with its click handler. Main thread only.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace forms {

class TPopupMenu {
 public:
  struct Item {
    std::wstring Caption;
    std::function<void()> OnClick;
  };

  void Add(std::wstring caption, std::function<void()> onClick);
  const std::vector<Item>& Items() const { return items_; }
  // Shows the menu at the screen point (owned by `owner`) and runs the chosen item.
  void Popup(HWND owner, int x, int y);
  // Runs the item's handler as if it had been chosen.
  void Click(size_t index);

 private:
  std::vector<Item> items_;
};

}  // namespace forms
