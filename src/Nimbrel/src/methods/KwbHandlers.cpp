// Handlers of the sibling product's page methods. Job callbacks are holders for every name (one
// that names no function does nothing); the device watcher keeps its callbacks, so a name that
// names none clears it.
#include "BridgeMethods.h"
#include "CallbackHolders.h"
#include "bridges/KwbMethods.h"
#include "bridges/BridgeObjects.h"

namespace nimbrel::methods {
namespace {

// Each handler gets the object through Live when it runs, so no reference is held from one request
// to the next.
bridges::TKWBMethods& Kwb() { return Live(bridges::KWB()); }

// The false selects the one-value holder. Even for "null" or an empty name the job receives a
// callable object, so it needs no case for a missing callback.
ostools::OleVariant Holder(HandlerCall& call, int index) {
  return CallbackVariant(call.Context(), call.Text(index), false);
}

// For an empty name, "null" or "undefined" this gives the empty variant instead of a holder.
ostools::OleVariant Kept(HandlerCall& call, int index) {
  return LastingCallbackVariant(call.Context(), call.Text(index), false);
}

}  // namespace

void KWBInserted(WebObject&, HandlerCall& call) { call.AnswerBool(Kwb().Inserted()); }
void KWBID(WebObject&, HandlerCall& call) { call.AnswerText(Kwb().GetID()); }
void KWBVersion(WebObject&, HandlerCall& call) { call.AnswerText(Kwb().Version()); }
void KWBLocalMirrorPath(WebObject&, HandlerCall& call) { call.AnswerText(Kwb().LocalMirrorPath()); }
void KWBDriver(WebObject&, HandlerCall& call) { call.AnswerText(Kwb().Driver()); }
void KWBExistApp(WebObject&, HandlerCall& call) {
  // Answers JSON and not a Boolean, in spite of the name.
  call.AnswerJson(Kwb().ExistApp(call.Text(0), call.Text(1)));
}
void KWBUserDataPath(WebObject&, HandlerCall& call) {
  call.AnswerText(Kwb().UserDataPath(call.Text(0)));
}
void KWBLocalAppPath(WebObject&, HandlerCall& call) {
  call.AnswerText(Kwb().LocalAppPath(call.Text(0)));
}
void KWBAppInstallPath(WebObject&, HandlerCall& call) {
  call.AnswerText(Kwb().AppInstallPath(call.Text(0)));
}
void KWBAddApp(WebObject&, HandlerCall& call) {
  // The Boolean answers the request itself; the two holders let the job report to the page later.
  // Their positions matter: argument 1 becomes the first callback and argument 2 the second.
  call.AnswerBool(Kwb().AddApp(call.Text(0), Holder(call, 1), Holder(call, 2)));
}
void KWBInstallApp(WebObject&, HandlerCall& call) {
  call.AnswerBool(Kwb().InstallApp(call.Text(0), Holder(call, 1), Holder(call, 2)));
}
void KWBGetAllAddApps(WebObject&, HandlerCall& call) { call.AnswerJson(Kwb().GetAllAddApps()); }
void KWBGetAllInstallApps(WebObject&, HandlerCall& call) {
  call.AnswerJson(Kwb().GetAllInstallApps());
}
void KWBAddTaxpayer(WebObject&, HandlerCall& call) {
  call.AnswerBool(Kwb().AddTaxpayer(call.Text(0)));
}
void KWBDelTaxpayer(WebObject&, HandlerCall& call) {
  call.AnswerBool(Kwb().DelTaxpayer(call.Text(0)));
}
void KWBGetTaxpayers(WebObject&, HandlerCall& call) {
  call.AnswerJson(Kwb().GetTaxpayers(call.Text(0)));
}
void KWBModifyTaxpayer(WebObject&, HandlerCall& call) {
  call.AnswerBool(Kwb().ModifyTaxpayer(call.Text(0), call.Text(1)));
}
void KWBShowPanel(WebObject&, HandlerCall& call) { call.AnswerBool(Kwb().ShowPanel()); }
void KWBPullOut(WebObject&, HandlerCall& call) { call.AnswerBool(Kwb().PullOut()); }
void KWBOnPullOut(WebObject&, HandlerCall& call) {
  // Kept is needed here: with Holder, "null" would register a callback that does nothing instead
  // of clearing the old one.
  call.AnswerBool(Kwb().OnPullOut(Kept(call, 0)));
}
void KWBOnPullIn(WebObject&, HandlerCall& call) { call.AnswerBool(Kwb().OnPullIn(Kept(call, 0))); }
void KWBRunBsSoft(WebObject&, HandlerCall& call) {
  // Two texts come first here, so the callbacks move to arguments 2 and 3, as in KWBAppInitToLocal
  // below.
  call.AnswerBool(Kwb().RunBsSoft(call.Text(0), call.Text(1), Holder(call, 2), Holder(call, 3)));
}
void KWBAppInitToLocal(WebObject&, HandlerCall& call) {
  call.AnswerBool(
      Kwb().AppInitToLocal(call.Text(0), call.Text(1), Holder(call, 2), Holder(call, 3)));
}
// The taxpayer list, as KWBGetTaxpayers answers it.
void KWBGetQovInfo(WebObject&, HandlerCall& call) {
  // Calls the bridge directly and not through the other handler, so a change made in
  // KWBGetTaxpayers has to be repeated here to keep both answers alike.
  call.AnswerJson(Kwb().GetTaxpayers(call.Text(0)));
}

}  // namespace nimbrel::methods
