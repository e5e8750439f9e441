#pragma once
// A modal dialog that asks the user for one line of text (a prompt, an edit box, OK and Cancel).
// Like a message box it blocks until a user answers, so it goes through a replaceable handler:
// tests answer it themselves. Main thread only.
#include <windows.h>

#include <functional>
#include <string>

namespace forms {

// caption, prompt, the value (the default on entry, the answer on OK) -> true for OK.
using InputQueryHandler = std::function<bool(HWND owner, const std::wstring& caption,
                                             const std::wstring& prompt, std::wstring& value)>;

bool InputQuery(HWND owner, const std::wstring& caption, const std::wstring& prompt,
                std::wstring& value);

// Replaces the handler for the lifetime of the object (the previous one comes back after).
class ScopedInputQueryHandler {
 public:
  explicit ScopedInputQueryHandler(InputQueryHandler handler);
  ~ScopedInputQueryHandler();
  ScopedInputQueryHandler(const ScopedInputQueryHandler&) = delete;
  ScopedInputQueryHandler& operator=(const ScopedInputQueryHandler&) = delete;

 private:
  InputQueryHandler previous_;
};

}  // namespace forms
