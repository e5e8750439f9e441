#pragma once
// The operations object's interface for outside callers (NativePublic/INativeMethod.h).
#include "NativePublic/INativeMethod.h"

namespace nimbrel::ops {

// Makes the process's operations object and its interface on the first call; the address of
// the variable that holds the interface reference (released with the object). Main thread.
nativepublic::INativeMethod** NativeMethodReference();

}  // namespace nimbrel::ops
