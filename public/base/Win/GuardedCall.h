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
#include <string>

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

}  // namespace win
