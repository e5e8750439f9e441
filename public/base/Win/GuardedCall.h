#pragma once
// Calls into outside code (a routine of a library a script declared, an automation object's
// method) that must not take the process down when it faults. A structured exception raised in
// the call (an access violation, a division by zero, an exception of another runtime) that no
// handler inside the outside code takes ends the call at once: its frames are abandoned and the
// call answers false with what happened. The guard is a frame-based handler sitting exactly
// around the call, so handlers of the outside code itself still see their own exceptions first.
// mingw has no __try: the frame is built in assembly (an SEH registration record on i686, unwind
// data with a language handler on x86_64). Any thread.
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace win {

struct StructuredFault {
  DWORD code = 0;                 // EXCEPTION_ACCESS_VIOLATION, ...
  const void* address = nullptr;  // where it happened
  bool write = false;             // an access violation: a write (else a read or an execution)
  std::uintptr_t target = 0;      // an access violation: the address accessed
};

// Runs fn(arg). False when a structured exception ended it (`fault` says which). `fn` must keep
// no object with a destructor on its own frame (abandoned frames run none on i686).
bool CallGuarded(void (*fn)(void*), void* arg, StructuredFault& fault);

// "Access violation in <where>: read of address 00000000", "Division by zero in <where>", ...
std::string DescribeFault(const StructuredFault& fault, const std::string& where);

// One call into another maker's module (an entry point, or a method of an object it handed out)
// that failed: it faulted, or an exception left it. Its text says where and what.
class OutsideCallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace detail {
// Runs run(context) under CallGuarded; a fault or an exception is logged through the boundary
// log (BoundaryGuard.h) as "<where>: ..." and raised as OutsideCallError.
void RunOutside(const char* where, void (*run)(void*), void* context);
}  // namespace detail

// Runs `call`, which makes one call into an outside module with arguments built beforehand (so
// that no object with a destructor lives on its frame, which a fault abandons), and answers its
// result. A fault inside the module (which no C++ catch sees) or an exception that leaves it is
// stopped at this call: logged, then raised as OutsideCallError, so that the caller handles it
// like any error of the call. Any thread.
template <typename Call>
auto CallOutside(const char* where, Call&& call) {
  using Result = std::invoke_result_t<Call&>;
  if constexpr (std::is_void_v<Result>) {
    detail::RunOutside(
        where, [](void* c) { (*static_cast<std::remove_reference_t<Call>*>(c))(); }, &call);
  } else {
    struct Frame {
      std::remove_reference_t<Call>* call;
      Result result;
    } frame{&call, Result{}};
    detail::RunOutside(
        where, [](void* f) { static_cast<Frame*>(f)->result = (*static_cast<Frame*>(f)->call)(); },
        &frame);
    return frame.result;
  }
}

// The same where the call's failure is answered with a value: `failed` when it failed (logged).
template <typename T, typename Call>
T CallOutsideOr(const char* where, T failed, Call&& call) noexcept {
  try {
    return static_cast<T>(CallOutside(where, call));
  } catch (const OutsideCallError&) {
    return failed;
  }
}

// For calls without a result whose failure only needs logging: whether the call returned.
template <typename Call>
bool CallOutsideVoid(const char* where, Call&& call) noexcept {
  try {
    CallOutside(where, call);
    return true;
  } catch (const OutsideCallError&) {
    return false;
  }
}

}  // namespace win
