#pragma once
// The check of a signed-in user handed over by another program (WM_COPYDATA to the main
// context). Pure code.
#include <string_view>

namespace velmont::logic {

enum LoginHandOverCheck : int {
  kLoginTextOk = 0,
  kLoginNotJsonObject = 202,
  kLoginNoToken = 203,      // "token" missing or not a non-empty text
  kLoginNoLoginInfo = 204,  // "loginInfo" missing
  kLoginNoAccountId = 205,  // "loginInfo"."accountId" missing or not a non-empty text
};

LoginHandOverCheck CheckLoginHandOver(std::wstring_view jsonText);

}  // namespace velmont::logic
