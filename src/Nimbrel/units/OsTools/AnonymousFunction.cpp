/*
 * Bridges native callbacks and script functions in both directions. Calls from script enter
 * through Invoke, which passes the arguments to the wrapped callback and moves its answer out;
 * calls to script go through CallJsFunction, which obtains a dispatch object and invokes its
 * default member.
 */
#include "AnonymousFunction.h"

#include <vector>

namespace nimbrel::ostools {

HRESULT STDMETHODCALLTYPE TAnonymousFunctionDispatch::Invoke(DISPID member, REFIID iid, LCID, WORD,
                                                             DISPPARAMS* params, VARIANT* result,
                                                             EXCEPINFO*, UINT*) {
  if (member != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
  if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  VARIANT* args = params ? params->rgvarg : nullptr;
  const LONG count = params ? LONG(params->cArgs) : 0;
  ostools::OleVariant value;
  // The callback gets the highest argument index, not the count: three arguments give 2 and none
  // give -1. The block keeps the IDispatch order, in which the last argument comes first.
  callback_->Invoke(args, count - 1, &value.get());
  // A caller may pass no result location; the answer is then freed with `value`.
  if (result) value.MoveTo(result);
  return S_OK;
}

Microsoft::WRL::ComPtr<IDispatch> WrapFunctionAsDispatch(IAnonymousFunction* callback) {
  return win::MakeComObject<TAnonymousFunctionDispatch>(callback);
}

void CallJsFunction(const VARIANT& function, std::initializer_list<ostools::OleVariant> args,
                    ostools::OleVariant& result) {
  CallJsFunction(function, args.begin(), args.size(), result);
}

void CallJsFunction(const VARIANT& function, const ostools::OleVariant* args, size_t count,
                    ostools::OleVariant& result) {
  // Cleared before the inputs are read, so `result` must not be the same variant as `function` or
  // one of `args`.
  result.Clear();
  ostools::OleVariant callable;
  // The converted variant holds its own reference, which keeps the function object alive during
  // the call.
  if (function.vt == VT_EMPTY || function.vt == VT_NULL ||
      FAILED(
          ::VariantChangeType(&callable.get(), const_cast<VARIANT*>(&function), 0, VT_DISPATCH)) ||
      callable.get().pdispVal == nullptr) {
    return;
  }
  // The copies form the contiguous argument block (an OleVariant is exactly one VARIANT).
  static_assert(sizeof(ostools::OleVariant) == sizeof(VARIANT));
  std::vector<ostools::OleVariant> block(args, args + count);
  // Without arguments the vector is empty and has no first element to point at.
  DISPPARAMS params{count ? &block[0].get() : nullptr, nullptr, UINT(count), 0};
  // The call's own result code is not examined: a failing page function leaves `result` empty.
  callable.get().pdispVal->Invoke(DISPID_VALUE, IID_NULL, 1024, DISPATCH_METHOD, &params,
                                  &result.get(), nullptr, nullptr);
}

}  // namespace nimbrel::ostools
