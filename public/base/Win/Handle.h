#pragma once
// RAII owners of Win32 handles. Each closes exactly once; moving transfers ownership.
#include <windows.h>

#include <utility>

namespace win {

// Traits give the type, its "no resource" value and how to release it. INVALID_HANDLE_VALUE is
// not a constant expression, so the invalid value is a function.
template <typename Traits>
class UniqueResource {
 public:
  using T = typename Traits::Type;

  UniqueResource() = default;
  explicit UniqueResource(T h) : h_(h) {}
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;
  UniqueResource(UniqueResource&& o) noexcept : h_(std::exchange(o.h_, Traits::Invalid())) {}
  UniqueResource& operator=(UniqueResource&& o) noexcept {
    if (this != &o) reset(std::exchange(o.h_, Traits::Invalid()));
    return *this;
  }
  ~UniqueResource() { reset(); }

  T get() const { return h_; }
  explicit operator bool() const { return Valid(h_); }
  T release() { return std::exchange(h_, Traits::Invalid()); }
  void reset(T h = Traits::Invalid()) {
    T old = std::exchange(h_, h);
    if (Valid(old)) Traits::Close(old);
  }
  // For out-parameters of API calls: releases the current value first.
  T* put() {
    reset();
    return &h_;
  }

 private:
  static bool Valid(T h) { return h != Traits::Invalid() && h != T{}; }
  T h_ = Traits::Invalid();
};

struct KernelHandleTraits {  // events, mutexes, mappings, processes, threads
  using Type = HANDLE;
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FileHandleTraits {  // CreateFile handles: INVALID_HANDLE_VALUE on failure
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};
struct FindHandleTraits {
  using Type = HANDLE;
  static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::FindClose(h); }
};
struct RegKeyTraits {
  using Type = HKEY;
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY k) { ::RegCloseKey(k); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static HMODULE Invalid() { return nullptr; }
  static void Close(HMODULE m) { ::FreeLibrary(m); }
};
struct ViewTraits {
  using Type = void*;
  static void* Invalid() { return nullptr; }
  static void Close(void* p) { ::UnmapViewOfFile(p); }
};
struct IconTraits {
  using Type = HICON;
  static HICON Invalid() { return nullptr; }
  static void Close(HICON h) { ::DestroyIcon(h); }
};
struct HookTraits {
  using Type = HHOOK;
  static HHOOK Invalid() { return nullptr; }
  static void Close(HHOOK h) { ::UnhookWindowsHookEx(h); }
};
// GDI: objects (bitmaps, brushes, fonts) and memory device contexts.
template <typename Object>
struct GdiObjectTraits {
  using Type = Object;
  static Object Invalid() { return nullptr; }
  static void Close(Object o) { ::DeleteObject(o); }
};
struct MemoryDcTraits {  // CreateCompatibleDC
  using Type = HDC;
  static HDC Invalid() { return nullptr; }
  static void Close(HDC dc) { ::DeleteDC(dc); }
};

using UniqueHandle = UniqueResource<KernelHandleTraits>;
using UniqueFile = UniqueResource<FileHandleTraits>;
using UniqueFind = UniqueResource<FindHandleTraits>;
using UniqueRegKey = UniqueResource<RegKeyTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;
using UniqueView = UniqueResource<ViewTraits>;
using UniqueIcon = UniqueResource<IconTraits>;
using UniqueHook = UniqueResource<HookTraits>;
using UniqueBitmap = UniqueResource<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueResource<GdiObjectTraits<HBRUSH>>;
using UniqueFont = UniqueResource<GdiObjectTraits<HFONT>>;
using UniqueMemoryDc = UniqueResource<MemoryDcTraits>;

// The device context of a window (GetDC; the screen's for nullptr), released with its window.
class WindowDc {
 public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(::GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ::ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a device context for a scope: the context's former object goes back
// when the scope ends, before the object itself may be deleted.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  ~SelectedObject() {
    if (old_) ::SelectObject(dc_, old_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;
  // False when the object could not be selected.
  explicit operator bool() const { return old_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Owns a critical section for a lock_guard-style scope.
class CriticalSection {
 public:
  CriticalSection() { ::InitializeCriticalSection(&cs_); }
  ~CriticalSection() { ::DeleteCriticalSection(&cs_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void lock() { ::EnterCriticalSection(&cs_); }
  void unlock() { ::LeaveCriticalSection(&cs_); }
  bool try_lock() { return ::TryEnterCriticalSection(&cs_) != FALSE; }

 private:
  CRITICAL_SECTION cs_;
};

}  // namespace win
