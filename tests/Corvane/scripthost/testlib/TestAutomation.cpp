// An automation object of the tests' own, "CorvaneTest.Calculator" (the tests register it for
// this library): a property, a method with arguments, a result that is an object, a value handed
// back as it came (Echo), a method that raises an automation exception and one that faults, and
// on request faults in the code around its calls: an object whose QueryInterface, AddRef or
// Release faults (Fragile('AddRef')), an exception whose deferred description faults
// (FailLater(True)).
#include <windows.h>

#include <oleauto.h>

#include <atomic>
#include <cstdint>
#include <cwchar>
#include <string>

namespace {

// An access violation, which no C++ catch sees.
void WriteToNowhere() {
  volatile std::uintptr_t zero = 0;  // read at run time: the compiler cannot drop the write
  *reinterpret_cast<volatile int*>(zero) = 1;
}

// IDispatch with its reference count and no type information. `Touch` runs first in each method
// of IUnknown (a derived object may fault there).
class Dispatch : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    Touch(L"QueryInterface");
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDispatch) return E_NOINTERFACE;
    *out = static_cast<IDispatch*>(this);
    ++refs_;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    Touch(L"AddRef");
    return ++refs_;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    Touch(L"Release");
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }

 protected:
  virtual ~Dispatch() = default;
  virtual void Touch(const wchar_t*) {}

 private:
  std::atomic<ULONG> refs_{1};
};

// An object without members whose one named method of IUnknown faults.
class Fragile final : public Dispatch {
 public:
  explicit Fragile(const wchar_t* faulting) : faulting_(faulting ? faulting : L"") {}
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 private:
  void Touch(const wchar_t* method) override {
    if (_wcsicmp(faulting_.c_str(), method) == 0) WriteToNowhere();
  }
  std::wstring faulting_;
};

HRESULT __stdcall DescribeLater(EXCEPINFO* info) {
  info->bstrDescription = SysAllocString(L"Calculator refused later");
  info->scode = E_FAIL;
  return S_OK;
}

HRESULT __stdcall FaultWhileDescribing(EXCEPINFO*) {
  WriteToNowhere();
  return S_OK;
}

// {6F1E5A2B-3C4D-4E5F-8A9B-0C1D2E3F4A5B}
const CLSID kCalculator = {
    0x6f1e5a2b, 0x3c4d, 0x4e5f, {0x8a, 0x9b, 0x0c, 0x1d, 0x2e, 0x3f, 0x4a, 0x5b}};

enum Member : DISPID { kValue = 1, kAdd, kFail, kBoom, kEcho, kSelf, kFragile, kFailLater };
struct Name {
  const wchar_t* text;
  DISPID id;
};
const Name kNames[] = {
    {L"Value", kValue}, {L"Add", kAdd},   {L"Fail", kFail},       {L"Boom", kBoom},
    {L"Echo", kEcho},   {L"Self", kSelf}, {L"Fragile", kFragile}, {L"FailLater", kFailLater}};

class Calculator final : public Dispatch {
 public:
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    if (count != 1) return DISP_E_UNKNOWNNAME;
    for (const Name& n : kNames) {
      if (_wcsicmp(names[0], n.text) == 0) {
        ids[0] = n.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    VARIANT* args = params->rgvarg;  // last argument first
    const UINT n = params->cArgs;
    switch (id) {
      case kValue:
        if (flags & DISPATCH_PROPERTYPUT) {
          VARIANT v;
          VariantInit(&v);
          if (n != 1 || FAILED(VariantChangeType(&v, &args[0], 0, VT_I4)))
            return DISP_E_TYPEMISMATCH;
          value_ = V_I4(&v);
          return S_OK;
        }
        return Int(result, value_);
      case kAdd: {
        if (n != 2) return DISP_E_BADPARAMCOUNT;
        VARIANT a, b;
        VariantInit(&a);
        VariantInit(&b);
        if (FAILED(VariantChangeType(&a, &args[1], 0, VT_I4)) ||
            FAILED(VariantChangeType(&b, &args[0], 0, VT_I4))) {
          return DISP_E_TYPEMISMATCH;
        }
        return Int(result, V_I4(&a) + V_I4(&b));
      }
      case kFail:
        if (info) {
          *info = EXCEPINFO{};
          info->bstrSource = SysAllocString(L"CorvaneTest");
          info->bstrDescription = SysAllocString(L"Calculator refused: 42");
          info->scode = E_FAIL;
        }
        return DISP_E_EXCEPTION;
      case kBoom: {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return S_OK;
      }
      case kEcho:
        if (n != 1) return DISP_E_BADPARAMCOUNT;
        return result ? VariantCopyInd(result, &args[0]) : S_OK;
      case kFragile:
        if (n != 1 || V_VT(&args[0]) != VT_BSTR) return DISP_E_TYPEMISMATCH;
        if (result) {
          V_VT(result) = VT_DISPATCH;
          V_DISPATCH(result) = new Fragile(V_BSTR(&args[0]));
        }
        return S_OK;
      case kFailLater:
        if (n != 1 || V_VT(&args[0]) != VT_BOOL) return DISP_E_TYPEMISMATCH;
        if (info) {
          *info = EXCEPINFO{};
          info->pfnDeferredFillIn =
              V_BOOL(&args[0]) != VARIANT_FALSE ? &FaultWhileDescribing : &DescribeLater;
        }
        return DISP_E_EXCEPTION;
      case kSelf:
        if (result) {
          V_VT(result) = VT_DISPATCH;
          V_DISPATCH(result) = this;
          AddRef();
        }
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  static HRESULT Int(VARIANT* result, LONG v) {
    if (result) {
      V_VT(result) = VT_I4;
      V_I4(result) = v;
    }
    return S_OK;
  }
  LONG value_ = 0;
};

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // a static object
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* made = new Calculator;
    const HRESULT hr = made->QueryInterface(iid, out);
    made->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory gFactory;

}  // namespace

extern "C" HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (clsid != kCalculator) return CLASS_E_CLASSNOTAVAILABLE;
  return gFactory.QueryInterface(iid, out);
}

// Stays loaded: the tests load it once anyway.
extern "C" HRESULT __stdcall DllCanUnloadNow() { return S_FALSE; }
