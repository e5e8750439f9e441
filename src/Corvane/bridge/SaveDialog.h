#pragma once
// The save dialog of a page host, a browser frame or a web-core form (text files of pop-ups):
// the system's dialog unless a test installs its own answer. Main thread.
#include <windows.h>

#include <functional>
#include <string>

namespace bridge {

// Asks where to save; `fileName` holds the proposal and gets the choice. False when cancelled.
using SaveDialogHandler = std::function<bool(HWND owner, std::wstring& fileName)>;
bool RunSaveDialog(HWND owner, std::wstring& fileName);

class ScopedSaveDialogHandler {
 public:
  explicit ScopedSaveDialogHandler(SaveDialogHandler handler);
  ~ScopedSaveDialogHandler();
  ScopedSaveDialogHandler(const ScopedSaveDialogHandler&) = delete;
  ScopedSaveDialogHandler& operator=(const ScopedSaveDialogHandler&) = delete;

 private:
  SaveDialogHandler previous_;
};

}  // namespace bridge
