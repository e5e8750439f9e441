// Handlers of the operations object's settings, its trace log, the shared HTTP client's settings
// and the memory store.
#include "WebMethods.h"
#include "ops/NativeMethod.h"

namespace nimbrel::methods {
namespace {

// Reads and changes settings on the one operations object that ops::NativeInstance returns, so a
// value set by one page call is what later calls work with. Setters answer without a value. The
// memory store is reached through this helper, which turns a null store into a WebError, so
// GetMemStore and SetMemStore never dereference null.
ops::TMemStore& Store() {
  ops::TMemStore* store = ops::NativeInstance().MemStore();
  if (!store) throw plugin::WebError(L"the operations object is being destroyed");
  return *store;
}

}  // namespace

void GetDownloadDir(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::NativeInstance().GetDownloadDir());
}

void SetDownloadDir(WebObject&, HandlerCall& call) {
  ops::NativeInstance().SetDownloadDir(call.Text(0));
  call.AnswerNone();
}

void GetDebugMode(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::NativeInstance().GetDebugMode());
}

void SetDebugMode(WebObject&, HandlerCall& call) {
  ops::NativeInstance().SetDebugMode(call.Bool(0));
  call.AnswerNone();
}

void GetAreaCode(WebObject&, HandlerCall& call) {
  call.AnswerText(ops::NativeInstance().GetAreaCode());
}

void SetAreaCode(WebObject&, HandlerCall& call) {
  ops::NativeInstance().SetAreaCode(call.Text(0));
  call.AnswerNone();
}

void Log(WebObject&, HandlerCall& call) {
  ops::NativeInstance().Log(call.Text(0));
  call.AnswerNone();
}

void HttpConfig(WebObject&, HandlerCall& call) {
  call.AnswerBool(ops::NativeInstance().HttpConfig(call.Text(0)));
}

void GetMemStore(WebObject&, HandlerCall& call) { call.AnswerJson(Store().Get(call.Text(0))); }

void SetMemStore(WebObject&, HandlerCall& call) {
  // The row declares the value as Json, yet it is read with Text and reaches the store as unparsed
  // text.
  call.AnswerBool(Store().Set_(call.Text(0), call.Text(1)));
}

}  // namespace nimbrel::methods
