#pragma once

namespace windows {

// IntfRef: holds one reference of a context interface (AddRef on taking, Release on letting go).
// Used on the thread that owns the holder.
template <typename T>
class IntfRef {
 public:
  IntfRef() = default;
  explicit IntfRef(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  IntfRef(const IntfRef&) = delete;
  IntfRef& operator=(const IntfRef&) = delete;
  ~IntfRef() { reset(); }
  void reset(T* p = nullptr) {
    if (p) p->AddRef();
    if (p_) p_->Release();
    p_ = p;
  }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

}  // namespace windows
