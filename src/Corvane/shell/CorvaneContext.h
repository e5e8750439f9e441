#pragma once
// The library's implementations of the context interfaces. The page bridge fills a call's
// context through these classes; the host only sees the interfaces. Created and filled on the
// main thread; the reference count may be changed from any thread.
#include <memory>
#include <string>
#include <utility>

#include "Win/ComObject.h"
#include "corvane/ContextIntf.h"
#include "rules/ContextData.h"

namespace shell {

// Owns one reference of a COM-style object.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  // Takes over a reference the caller already holds.
  static ComRef Attach(T* p) {
    ComRef r;
    r.p_ = p;
    return r;
  }
  ComRef(const ComRef& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  ComRef(ComRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ComRef& operator=(ComRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~ComRef() {
    if (p_) p_->Release();
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Hands the reference to the caller.
  T* detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

class TControlParamsInf final : public win::ComObject<IControlParamsInf> {
 public:
  static ComRef<TControlParamsInf> Create();
  rules::ParamBag& Bag() { return bag_; }

  void* STDMETHODCALLTYPE Instance() override { return this; }
  void STDMETHODCALLTYPE Clear() override;
  int STDMETHODCALLTYPE SetParamValue(const char* pKey, const char* pValue) override;
  int STDMETHODCALLTYPE SetIntParamValue(const char* pKey, int aValue) override;
  int STDMETHODCALLTYPE SetFloatParamValue(const char* pKey, double enValue) override;
  int STDMETHODCALLTYPE SetBooleanParamValue(const char* pKey, corvane::DBool bValue) override;
  const char* STDMETHODCALLTYPE GetParamValue(const char* pKey) override;
  int STDMETHODCALLTYPE GetParamAsInteger(const char* pKey, int iDef) override;
  double STDMETHODCALLTYPE GetParamAsFloat(const char* pKey, double enDef) override;
  corvane::DBool STDMETHODCALLTYPE GetParamAsBoolean(const char* pKey,
                                                     corvane::DBool bDef) override;
  const char* STDMETHODCALLTYPE GetAllKeys() override;
  int STDMETHODCALLTYPE GetKeyCount() override;
  const char* STDMETHODCALLTYPE GetKey(int index) override;

 private:
  rules::ParamBag bag_;
};

class TJsCallerInf final : public win::ComObject<IJsCallerInf> {
 public:
  static ComRef<TJsCallerInf> Create();
  // Filled by the page bridge.
  void SetCall(int callerNo, HWND webId, std::string funName, std::string jsonParams);

  void* STDMETHODCALLTYPE Instance() override { return this; }
  void STDMETHODCALLTYPE Clear() override;
  int STDMETHODCALLTYPE AddParamsText(int iDataType, const char* pData) override;
  int STDMETHODCALLTYPE AddParamsInt(int iDataType, int iValue) override;
  int STDMETHODCALLTYPE AddParamsFloat(int iDataType, double enValue) override;
  int STDMETHODCALLTYPE AddParamsBool(int iDataType, corvane::DBool bValue) override;
  int STDMETHODCALLTYPE CallerNO() override { return callerNo_; }
  HWND STDMETHODCALLTYPE WebID() override { return webId_; }
  const char* STDMETHODCALLTYPE FunName() override { return funName_.c_str(); }
  const char* STDMETHODCALLTYPE JsonParams() override { return jsonParams_.c_str(); }
  int STDMETHODCALLTYPE FunCount() override { return args_.Count(); }
  const char* STDMETHODCALLTYPE GetFunParamValue(int idx) override;
  int STDMETHODCALLTYPE GetFunParamType(int idx) override;
  int STDMETHODCALLTYPE GetFunParamAsInteger(int idx, int iDef) override;
  double STDMETHODCALLTYPE GetFunParamAsFloat(int idx, double enDef) override;
  corvane::DBool STDMETHODCALLTYPE GetFunParamAsBoolean(int idx, corvane::DBool bDef) override;
  int STDMETHODCALLTYPE SetRetData(const char* pData) override;
  const char* STDMETHODCALLTYPE GetRetData() override { return retData_.c_str(); }

 private:
  void CheckIndex(int idx) const;

  rules::JsCallArgs args_;
  std::string funName_, jsonParams_, retData_;
  int callerNo_ = 0;
  HWND webId_ = nullptr;
};

class TAppcontext final : public win::ComObject<IAppContext> {
 public:
  // Caller number 0, web ID 0, an empty parameter bag and an empty call object.
  static ComRef<TAppcontext> Create();
  void SetCaller(int callerNo, HWND webId) {
    callerNo_ = callerNo;
    webId_ = webId;
  }
  TControlParamsInf& FControlParamsInf() { return *params_.get(); }
  TJsCallerInf& FJsCallerInf() { return *caller_.get(); }

  TAppcontext();  // use Create

  void* STDMETHODCALLTYPE Instance() override { return this; }
  int STDMETHODCALLTYPE CallerNO() override { return callerNo_; }
  HWND STDMETHODCALLTYPE WebID() override { return webId_; }
  void STDMETHODCALLTYPE ControlParams(IControlParamsInf** out) override;
  void STDMETHODCALLTYPE JsCaller(IJsCallerInf** out) override;

 private:
  ComRef<TControlParamsInf> params_;
  ComRef<TJsCallerInf> caller_;
  int callerNo_ = 0;
  HWND webId_ = nullptr;
};

// The defaults of new windows that a fresh option bag holds.
void SetDefaultControlParams(IControlParamsInf& params);

}  // namespace shell
