/*
 * Lets the system allocate a message buffer for an error code, then copies it, frees it and trims
 * the copy's end.
 */
#include "Win/SystemMessage.h"

namespace win {

std::wstring SystemText(DWORD code, HMODULE module) {
  DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  // FORMAT_MESSAGE_FROM_SYSTEM stays set, so a code that the module's message table lacks is still
  // looked up in the system's.
  if (module) flags |= FORMAT_MESSAGE_FROM_HMODULE;
  wchar_t* text = nullptr;
  const DWORD n =
      ::FormatMessageW(flags, module, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring out = n && text ? std::wstring(text, n) : std::wstring();
  if (text) ::LocalFree(text);
  while (!out.empty() && (out.back() == L'\n' || out.back() == L'\r' || out.back() == L' '))
    out.pop_back();
  return out;
}

std::wstring SystemMessage(DWORD code, HMODULE module) {
  const std::wstring text = SystemText(code, module);
  return text.empty() ? L"error " + std::to_wstring(code) : text;
}

}  // namespace win
