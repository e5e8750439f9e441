#pragma once
// The operations object's interface for outside callers (nimbrel/INativeMethod.h).
#include "nimbrel/INativeMethod.h"

namespace nimbrel::machine {

// Makes the process's operations object and its interface on the first call; the address of
// the variable that holds the interface reference (released with the object). Main thread.
nimbrel::INativeMethod** NativeMethodReference();

}  // namespace nimbrel::machine
