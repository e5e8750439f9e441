#pragma once
// Calls of the bound account module in the terms the business actions use. Any thread; every
// function answers empty values when the module is not bound.
#include <string>

#include "Binders/KQAccountAbi.h"
#include "framework/ContextRefs.h"

namespace velmont::outside {

namespace ka = binders::kqaccount;
using framework::ComPtr;

// The module's login manager.
ComPtr<ka::IKQALoginManager> AccountLoginManager();
// The signed-in user, empty when nobody is.
ComPtr<ka::IKQAUser> CurrentAccountUser();
bool AccountSignedIn();

// The user's texts.
std::wstring UserJson(ka::IKQAUser& user);
std::wstring UserToken(ka::IKQAUser& user);
std::wstring UserAccountId(ka::IKQAUser& user);
std::wstring ErrorMessage(ka::IKQAError& error);

}  // namespace velmont::outside
