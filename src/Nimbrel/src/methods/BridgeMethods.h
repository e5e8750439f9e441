#pragma once
// The page methods over outside modules: the sibling product (KwbHandlers.cpp), the application
// repository and usage keeper (AppRepoHandlers.cpp), usage tracking (HotGatherHandlers.cpp),
// the account module (AccountHandlers.cpp) and the web-login forms (WebFormHandlers.cpp).
#include "WebMethods.h"

namespace nimbrel::methods {

// The bridge object, or an error answer when the operations object is being freed.
template <typename T>
T& Live(T* object) {
  if (!object) throw plugin::WebError(L"the plug-in is being unloaded");
  return *object;
}

// The sibling product.
void KWBInserted(WebObject&, HandlerCall&);
void KWBID(WebObject&, HandlerCall&);
void KWBVersion(WebObject&, HandlerCall&);
void KWBLocalMirrorPath(WebObject&, HandlerCall&);
void KWBDriver(WebObject&, HandlerCall&);
void KWBExistApp(WebObject&, HandlerCall&);
void KWBUserDataPath(WebObject&, HandlerCall&);
void KWBLocalAppPath(WebObject&, HandlerCall&);
void KWBAppInstallPath(WebObject&, HandlerCall&);
void KWBAddApp(WebObject&, HandlerCall&);
void KWBInstallApp(WebObject&, HandlerCall&);
void KWBGetAllAddApps(WebObject&, HandlerCall&);
void KWBGetAllInstallApps(WebObject&, HandlerCall&);
void KWBAddTaxpayer(WebObject&, HandlerCall&);
void KWBDelTaxpayer(WebObject&, HandlerCall&);
void KWBGetTaxpayers(WebObject&, HandlerCall&);
void KWBModifyTaxpayer(WebObject&, HandlerCall&);
void KWBShowPanel(WebObject&, HandlerCall&);
void KWBPullOut(WebObject&, HandlerCall&);
void KWBOnPullOut(WebObject&, HandlerCall&);
void KWBOnPullIn(WebObject&, HandlerCall&);
void KWBRunBsSoft(WebObject&, HandlerCall&);
void KWBAppInitToLocal(WebObject&, HandlerCall&);
void KWBGetQovInfo(WebObject&, HandlerCall&);

// The application repository and the usage keeper.
void AppRepoEnable(WebObject&, HandlerCall&);
void AppRepoRootPath(WebObject&, HandlerCall&);
void AppRepoLibFile(WebObject&, HandlerCall&);
void AppRepoPIDList(WebObject&, HandlerCall&);
void AppRepoAdd(WebObject&, HandlerCall&);
void AppRepoUpdate(WebObject&, HandlerCall&);
void AppRepoDelete(WebObject&, HandlerCall&);
void AppRepoQuery(WebObject&, HandlerCall&);
void AppRepoKeeper(WebObject&, HandlerCall&);
void AppRepoExtCount(WebObject&, HandlerCall&);
void AppRepoExtGet(WebObject&, HandlerCall&);
void AppRepoExtSet(WebObject&, HandlerCall&);
void AppRepoExtDelete(WebObject&, HandlerCall&);
void AppRepoExtEnum(WebObject&, HandlerCall&);

// Usage tracking.
void HotGatherEnable(WebObject&, HandlerCall&);
void HotGatherTrack(WebObject&, HandlerCall&);

// The account module.
void KQAccountEnable(WebObject&, HandlerCall&);
void KQAccountConfig(WebObject&, HandlerCall&);
void KQAccountAppID(WebObject&, HandlerCall&);
void KQAccountSecret(WebObject&, HandlerCall&);
void KQAccountGetDomain(WebObject&, HandlerCall&);
void KQAccountSetDomain(WebObject&, HandlerCall&);
void KQAccountLogined(WebObject&, HandlerCall&);
void KQAccountGetLoginedUser(WebObject&, HandlerCall&);
void KQAccountSetLoginedUser(WebObject&, HandlerCall&);
void KQAccountOnLoginUserChanged(WebObject&, HandlerCall&);

// The web-login forms.
void WebFormEnable(WebObject&, HandlerCall&);
void WebFormGetCompanyBindType(WebObject&, HandlerCall&);
void WebFormSetCompanyBindType(WebObject&, HandlerCall&);
void WebFormShow(WebObject&, HandlerCall&);
void WebFormShowModal(WebObject&, HandlerCall&);
void WebFormOnAddCompany(WebObject&, HandlerCall&);
void WebFormOnUpdateUserInfo(WebObject&, HandlerCall&);
void WebFormOnGetMessage(WebObject&, HandlerCall&);

}  // namespace nimbrel::methods
