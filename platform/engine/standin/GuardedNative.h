#pragma once
// Duktape calls a native function from its own C frames: a C++ exception must not unwind through
// them (nothing would catch it: the process would end). The boundary guard stops it and logs it,
// and the page script gets an error instead (a negative result makes Duktape throw one).
// The render thread of the page.
#include "Win/BoundaryGuard.h"
#include "duktape.h"

namespace standin {

template <duk_ret_t (*Native)(duk_context*)>
duk_ret_t GuardedNative(duk_context* d) {
  return win::Guarded("page native function", duk_ret_t{DUK_RET_ERROR}, [d] { return Native(d); });
}

}  // namespace standin
