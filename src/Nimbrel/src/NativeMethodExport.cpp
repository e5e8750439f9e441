// The export "NativeMethod": the address of the variable holding the process's INativeMethod
// reference, made by the first call. For outside callers on the host's main thread; nothing in
// the system calls it.
#include "Win/BoundaryGuard.h"
#include "machine/NativeMethodIntf.h"
#include "plugin/PluginLifetime.h"

extern "C" nimbrel::INativeMethod** __stdcall NativeMethod() {
  return win::Guarded("NativeMethod", static_cast<nimbrel::INativeMethod**>(nullptr), [] {
    nimbrel::plugin::WirePluginClasses();
    nimbrel::plugin::WireMainThread();
    return nimbrel::machine::NativeMethodReference();
  });
}
