/*
 * Wraps the application context of one call and reads its arguments with bounds checks, fetching
 * the call object anew each time and falling back to 0, empty text or the given default when
 * something is absent.
 */
#include "actions/CallerContext.h"

#include <stdexcept>

#include "Win/Ansi.h"

namespace velmont::actions {

TCallerContext::TCallerContext(framework::ComPtr<IAppContext> callerParam)
    : callerParam_(std::move(callerParam)) {
  // Refused here because the accessors dereference the pointer without a check.
  if (!callerParam_) {
    throw std::invalid_argument(win::WideToAnsi(L"TCallerContext.Create 必须传aCallerParam"));
  }
}

framework::ComPtr<IJsCallerInf> TCallerContext::JsCaller() const {
  return framework::JsCallerOf(*callerParam_.Get());
}

framework::ComPtr<IControlParamsInf> TCallerContext::ControlParams() const {
  return framework::ControlParamsOf(*callerParam_.Get());
}

int TCallerContext::ArgCount() const {
  auto caller = JsCaller();
  return caller ? caller->FunCount() : 0;
}

std::wstring TCallerContext::ArgText(int index) const {
  auto caller = JsCaller();
  // With two arguments, index 0 and 1 are read and 2 gives empty text.
  if (!caller || index < 0 || index >= caller->FunCount()) return {};
  const char* value = caller->GetFunParamValue(index);
  return value ? win::AnsiToWide(value) : std::wstring();
}

int TCallerContext::ArgInt(int index, int def) const {
  auto caller = JsCaller();
  if (!caller || index < 0 || index >= caller->FunCount()) return def;
  return caller->GetFunParamAsInteger(index, def);
}

}  // namespace velmont::actions
