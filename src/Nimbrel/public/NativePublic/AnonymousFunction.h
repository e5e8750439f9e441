#pragma once
// Native callbacks presented to script code as function objects, and calls of script function
// objects from native code. Used on the thread that owns the page callback (the main thread).
#include <windows.h>

#include <oaidl.h>
#include <wrl/client.h>

#include <initializer_list>

#include "OleVariant.h"
#include "Win/ComObject.h"

namespace nativepublic {

// A callback with positional arguments: `args` points at `highIndex + 1` variants in the order
// the caller gave them (element 0 first); `result` holds no value on entry.
struct IAnonymousFunction : IUnknown {
  virtual void STDMETHODCALLTYPE Invoke(VARIANT* args, LONG highIndex, VARIANT* result) = 0;
};

}  // namespace nativepublic

__CRT_UUID_DECL(nativepublic::IAnonymousFunction, 0x15BEE839, 0xA53A, 0x4F81, 0xB0, 0xC4, 0x4A,
                0x59, 0x69, 0xD3, 0x83, 0x62)

namespace nativepublic {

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
void CallJsFunction(const VARIANT& function, std::initializer_list<nativepublic::OleVariant> args,
                    nativepublic::OleVariant& result);
void CallJsFunction(const VARIANT& function, const nativepublic::OleVariant* args, size_t count,
                    nativepublic::OleVariant& result);

}  // namespace nativepublic
