// Handlers of the application repository's page methods and the usage keeper.
#include "BridgeMethods.h"
#include "bridges/KQAppRepoMethods.h"
#include "bridges/BridgeObjects.h"

namespace nimbrel::methods {
namespace {

// Fetched anew for each call and not kept, because the object can be gone once unloading starts;
// Live then throws and the page gets an error.
bridges::TKQAppRepoMethods& Repo() { return Live(bridges::AppRepo()); }

// An option the page left out is the empty object.
std::wstring OptionText(const std::wstring& option) {
  // The whole chain of tests is the condition of the choice. The match is exact: "null" becomes
  // {}, while "NULL" or a text with spaces around it passes unchanged.
  return option.empty() || option == L"null" || option == L"undefined" ? L"{}" : option;
}

}  // namespace

void AppRepoEnable(WebObject&, HandlerCall& call) { call.AnswerBool(Repo().Enable()); }
void AppRepoRootPath(WebObject&, HandlerCall& call) { call.AnswerText(Repo().RootPath()); }
void AppRepoLibFile(WebObject&, HandlerCall& call) { call.AnswerText(Repo().LibFile()); }
void AppRepoPIDList(WebObject&, HandlerCall& call) { call.AnswerJson(Repo().PIDList()); }
void AppRepoAdd(WebObject&, HandlerCall& call) {
  // Only the last argument is an option with a default; the first three go on just as the page
  // sent them.
  call.AnswerBool(Repo().Add(call.Text(0), call.Text(1), call.Text(2), OptionText(call.Text(3))));
}
void AppRepoUpdate(WebObject&, HandlerCall& call) {
  // No argument is defaulted here, so the text "null" would reach the repository as it stands.
  call.AnswerBool(Repo().Update(call.Text(0), call.Text(1), call.Text(2)));
}
void AppRepoDelete(WebObject&, HandlerCall& call) { call.AnswerBool(Repo().Delete(call.Text(0))); }
// The repository's text goes out as JSON, so Query must return well-formed JSON, as PIDList must.
void AppRepoQuery(WebObject&, HandlerCall& call) { call.AnswerJson(Repo().Query(call.Text(0))); }
void AppRepoKeeper(WebObject&, HandlerCall& call) {
  call.AnswerBool(Repo().Keeper(call.Text(0), call.Text(1), OptionText(call.Text(2))));
}
void AppRepoExtCount(WebObject&, HandlerCall& call) {
  // The Ext handlers reach their object through Repo() too, so they fail in the same way during
  // unloading.
  call.AnswerInt(Repo().Ext().Count(call.Text(0)));
}
void AppRepoExtGet(WebObject&, HandlerCall& call) {
  call.AnswerText(Repo().Ext().Get(call.Text(0), call.Text(1)));
}
void AppRepoExtSet(WebObject&, HandlerCall& call) {
  call.AnswerBool(Repo().Ext().Set_(call.Text(0), call.Text(1), call.Text(2)));
}
void AppRepoExtDelete(WebObject&, HandlerCall& call) {
  call.AnswerBool(Repo().Ext().Delete(call.Text(0), call.Text(1)));
}
void AppRepoExtEnum(WebObject&, HandlerCall& call) {
  // The second argument is read as a number, unlike the text arguments of the other Ext handlers.
  call.AnswerJson(Repo().Ext().Enum(call.Text(0), call.Int(1)));
}

}  // namespace nimbrel::methods
