/*
 * Asks COM for a new GUID and returns it as braced text.
 */
#include "Win/GuidText.h"

#include <windows.h>

#include <objbase.h>

namespace win {

std::wstring NewGuidText() {
  GUID guid{};
  ::CoCreateGuid(&guid);
  wchar_t text[64] = {};
  ::StringFromGUID2(guid, text, 64);
  return text;
}

}  // namespace win
