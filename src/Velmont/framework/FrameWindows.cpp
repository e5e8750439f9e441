/*
 * Drives the framework's windows with sent messages, which return after the window has processed
 * them.
 */
#include "framework/FrameWindows.h"

#include <cstdint>

#include "corvane/HostMessages.h"

namespace velmont::framework {

void ShowForm(HWND window) { ::SendMessageW(window, corvane::WM_WEB_SHOW, 1, 1); }

bool ExecuteJavaScript(HWND webId, const std::string& script) {
  // Tests the low 32 bits as a signed number: 0xFFFFFFFF counts as -1 and is refused.
  if (static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(webId)) <= 0) return false;
  return ::SendMessageW(webId, corvane::WM_WEB_EXECUTE_SCRIPT,
                        reinterpret_cast<WPARAM>(script.c_str()), 1) == corvane::kHandled;
}

}  // namespace velmont::framework
