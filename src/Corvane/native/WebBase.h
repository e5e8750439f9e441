#pragma once
// The base of the host objects of the plug-in interface set: reference counting, the answers
// of QueryInterface for the interface and its parents, and Implementor. Objects that the host
// receives back through an interface are recognised in a registry of the live host objects, so
// a plug-in's own implementation is never taken for one of the host's. Any thread.
#include <wrl/client.h>

#include <mutex>
#include <set>

#include "Web/WebNativeCall.h"
#include "Win/ComObject.h"

namespace native {

template <typename T>
using ComPtr = Microsoft::WRL::ComPtr<T>;

template <typename I, typename... Parents>
class TWebBase : public win::ComObject<I> {
 public:
  TWebBase() {
    std::lock_guard guard(Live().lock);
    Live().objects.insert(static_cast<I*>(this));
  }
  ~TWebBase() override {
    std::lock_guard guard(Live().lock);
    Live().objects.erase(static_cast<I*>(this));
  }

  HRESULT STDMETHODCALLTYPE Implementor(void** result) override {
    if (!result) return E_POINTER;
    *result = this;
    return S_OK;
  }

  // The host object behind an interface pointer, or nullptr when it is not one of this class.
  template <typename T>
  static T* HostObject(I* p) {
    std::lock_guard guard(Live().lock);
    return p && Live().objects.count(p) ? static_cast<T*>(p) : nullptr;
  }

 protected:
  void* AlsoAnswers(REFIID iid) override {
    void* out = nullptr;
    ((out = out ? out : (iid == __uuidof(Parents) ? static_cast<Parents*>(this) : nullptr)), ...);
    return out;
  }

 private:
  struct Registry {
    std::mutex lock;
    std::set<I*> objects;
  };
  static Registry& Live() {
    static Registry registry;
    return registry;
  }
};

}  // namespace native
