#pragma once
// Native callbacks presented to script code as function objects, and calls of script function
// objects from native code. Used on the thread that owns the page callback (the main thread).
#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

#include <initializer_list>

#include "OleVariant.h"
#include "Win/ComObject.h"
#include "nimbrel/INativeMethod.h"

namespace nimbrel::ostools {

using nimbrel::IAnonymousFunction;

// Base of the page-callback classes; they implement Invoke.
class TAnonymousFunction : public win::ComObject<IAnonymousFunction> {};

// Makes a callback callable as a script function object: IDispatch::Invoke of member 0 hands
// the caller's argument block to the callback unchanged. Holds the callback for its own life.
class TAnonymousFunctionDispatch final : public win::ComObject<IDispatch> {
 public:
  explicit TAnonymousFunctionDispatch(IAnonymousFunction* callback) : callback_(callback) {}

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO*, UINT*) override;

 private:
  Microsoft::WRL::ComPtr<IAnonymousFunction> callback_;
};

Microsoft::WRL::ComPtr<IDispatch> WrapFunctionAsDispatch(IAnonymousFunction* callback);

// Calls the script function object held by `function` (a dispatch object, or an object that
// gives one) with the arguments in the given order. `result` is cleared first; when `function`
// holds no callable object nothing is called and `result` stays empty.
void CallJsFunction(const VARIANT& function, std::initializer_list<ostools::OleVariant> args,
                    ostools::OleVariant& result);
void CallJsFunction(const VARIANT& function, const ostools::OleVariant* args, size_t count,
                    ostools::OleVariant& result);

}  // namespace nimbrel::ostools
