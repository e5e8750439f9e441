#pragma once
// IUnknown for the project's COM-style objects: an object answers IUnknown and every interface
// listed (and, through `AlsoAnswers`, base interfaces of them). Reference counts are atomic, so
// references may be passed between threads; the object frees itself with its last Release.
#include <windows.h>

#include <unknwn.h>
#include <wrl/client.h>

#include <atomic>
#include <tuple>
#include <utility>

namespace win {

template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(
          static_cast<std::tuple_element_t<0, std::tuple<Interfaces...>>*>(this));
    } else {
      (TryAnswer<Interfaces>(iid, out), ...);
      if (!*out) *out = AlsoAnswers(iid);
    }
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~ComObject() = default;
  // Base interfaces of the listed ones (an IID they inherit); nullptr by default.
  virtual void* AlsoAnswers(REFIID) { return nullptr; }

 private:
  template <typename I>
  void TryAnswer(REFIID iid, void** out) {
    if (!*out && iid == __uuidof(I)) *out = static_cast<I*>(this);
  }
  std::atomic<ULONG> refs_{1};  // the creator's reference
};

// Creates an object whose one reference is owned by the returned pointer. (mingw-w64's
// ComPtr::Attach adds a reference of its own, so the pointer takes a counted copy and the
// creation reference is dropped.)
template <typename T, typename... Args>
Microsoft::WRL::ComPtr<T> MakeComObject(Args&&... args) {
  T* created = new T(std::forward<Args>(args)...);
  Microsoft::WRL::ComPtr<T> ptr(created);
  created->Release();
  return ptr;
}

// Takes over a reference the caller holds, such as one an outside module handed out (nullptr
// gives an empty pointer).
template <typename T>
Microsoft::WRL::ComPtr<T> Adopt(T* raw) {
  Microsoft::WRL::ComPtr<T> ptr(raw);
  if (raw) raw->Release();
  return ptr;
}

}  // namespace win
