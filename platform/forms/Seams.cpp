/*
 * Sends message boxes and the process's end through two handlers that start empty, in which case
 * the Windows call is made. The scoped objects swap a handler in and keep the earlier one, so
 * nested ones must be destroyed in reverse order of their creation.
 */
#include "forms/Seams.h"

#include <utility>

namespace forms {
namespace {

MessageBoxHandler& BoxHandler() {
  static MessageBoxHandler handler;
  return handler;
}
EndProcessHandler& ExitHandler() {
  static EndProcessHandler handler;
  return handler;
}

}  // namespace

int MessageBoxTopmost(HWND owner, const std::wstring& text, const std::wstring& caption,
                      UINT flags) {
  // Added before the handler is looked up, so that a replacement gets the same flags as
  // MessageBoxW.
  flags |= MB_TOPMOST;
  if (BoxHandler()) return BoxHandler()(owner, text, caption, flags);
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

void EndProcessNow(UINT exitCode) {
  if (ExitHandler()) {
    ExitHandler()(exitCode);
    // A replacement may return, and the caller then runs on.
    return;
  }
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
}

ScopedMessageBoxHandler::ScopedMessageBoxHandler(MessageBoxHandler handler)
    : previous_(std::exchange(BoxHandler(), std::move(handler))) {}
ScopedMessageBoxHandler::~ScopedMessageBoxHandler() { BoxHandler() = std::move(previous_); }

ScopedEndProcessHandler::ScopedEndProcessHandler(EndProcessHandler handler)
    : previous_(std::exchange(ExitHandler(), std::move(handler))) {}
ScopedEndProcessHandler::~ScopedEndProcessHandler() { ExitHandler() = std::move(previous_); }

}  // namespace forms
