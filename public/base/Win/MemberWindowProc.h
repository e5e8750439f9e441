#pragma once
// The window procedure of a window whose object answers its messages: the object's address is in
// the window's GWLP_USERDATA (set once the window is made, or at WM_NCCREATE from the creation
// parameter with AttachAtCreate) and one of its members answers. The procedure is a boundary
// (the system's message dispatch calls it): the guard stops an exception of the member, logs it
// under `Where` and answers 0. Messages before the object is set and after it is cleared go to
// DefWindowProc. The member takes one of these forms:
//   LRESULT M([HWND,] UINT, WPARAM, LPARAM)               answers every message
//   LRESULT M([HWND,] UINT, WPARAM, LPARAM, bool& handled) unhandled ones go to DefWindowProc
// Usage: wc.lpfnWndProc = &win::MemberWindowProc<&TThing::HandleMessage, "TThing.WndProc">.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "Win/BoundaryGuard.h"

namespace win {

// A text of the source as a template argument (the guard's name of the boundary).
template <std::size_t N>
struct Where {
  constexpr Where(const char (&s)[N]) { std::copy_n(s, N, text); }  // NOLINT: implicit on purpose
  char text[N];
};

template <typename Method>
struct MemberOf;
template <typename T, typename R, typename... Args>
struct MemberOf<R (T::*)(Args...)> {
  using type = T;
};

template <auto Method, Where where, bool AttachAtCreate = false>
LRESULT CALLBACK MemberWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using T = typename MemberOf<decltype(Method)>::type;
  using M = decltype(Method);
  if constexpr (AttachAtCreate) {
    if (msg == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
  }
  T* self = reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  bool handled = false;
  const LRESULT result = Guarded(where.text, LRESULT{0}, [&]() -> LRESULT {
    if constexpr (std::is_invocable_v<M, T*, HWND, UINT, WPARAM, LPARAM, bool&>) {
      return (self->*Method)(hwnd, msg, wp, lp, handled);
    } else if constexpr (std::is_invocable_v<M, T*, UINT, WPARAM, LPARAM, bool&>) {
      return (self->*Method)(msg, wp, lp, handled);
    } else if constexpr (std::is_invocable_v<M, T*, HWND, UINT, WPARAM, LPARAM>) {
      handled = true;
      return (self->*Method)(hwnd, msg, wp, lp);
    } else {
      handled = true;
      return (self->*Method)(msg, wp, lp);
    }
  });
  return handled ? result : ::DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace win
