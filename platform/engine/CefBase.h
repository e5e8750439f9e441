#pragma once
// Reference counting shared by every engine interface.
//
// Objects cross the libcef.dll boundary only as abstract classes whose methods are all virtual
// and never reordered (append new methods at the end), as CefString (fixed C layout) and as
// plain structs. Standard containers appear in a few signatures; every module of the product is
// linked against the one shared posix mingw runtime, so their layout and allocator are common.
// An object is always destroyed by the module that created it (Release() runs its destructor).
#include <atomic>
#include <cstdint>
#include <utility>

#include "CefString.h"
#include "CefTypes.h"

class CefBase {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int GetRefCt() = 0;

 protected:
  virtual ~CefBase() = default;
};

// Adds the counting members to an implementation class.
#define IMPLEMENT_REFCOUNTING(ClassName)                \
 public:                                                \
  int AddRef() override { return ++cef_refct_; }        \
  int Release() override {                              \
    int r = --cef_refct_;                               \
    if (r == 0) delete this;                            \
    return r;                                           \
  }                                                     \
  int GetRefCt() override { return cef_refct_.load(); } \
                                                        \
 private:                                               \
  std::atomic<int> cef_refct_{0};

// Owning pointer that adds and releases one reference.
template <class T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}  // NOLINT
  CefRefPtr(T* p) : p_(p) {     // NOLINT
    if (p_) p_->AddRef();
  }
  CefRefPtr(const CefRefPtr& o) : CefRefPtr(o.p_) {}
  template <class U>
  CefRefPtr(const CefRefPtr<U>& o) : CefRefPtr(o.get()) {}  // NOLINT
  CefRefPtr(CefRefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  ~CefRefPtr() {
    if (p_) p_->Release();
  }
  CefRefPtr& operator=(CefRefPtr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const CefRefPtr& o) const { return p_ == o.p_; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }
  // Hands the reference to the caller (for passing across the library boundary).
  T* release() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};
