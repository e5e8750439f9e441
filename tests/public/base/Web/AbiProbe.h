#pragma once
// The probe module (a DLL of its own, built apart from the tests that load it) implements every
// interface of the plug-in interface set. Each operation records its slot number and its
// arguments as text and fills its out-parameters with values derived from the slot, so a test
// can call a slot raw through the vtable and through the C++ declaration and compare.
#include "Web/WebNativeCall.h"

// Which interface CreateWebProbe makes.
enum class ProbeKind : int {
  PostData = 1,
  Session = 2,  // answers IWebStringMap and IWebSession
  Context = 3,
  Request = 4,
  Response = 5,
  DialogCallback = 6,
  Script = 7,
};

extern "C" {
// Exported as "CreateWebProbe": a new probe with one reference for the caller.
using CreateWebProbeFn = HRESULT(__stdcall*)(int kind, IUnknown** out);
// Exported as "ProbeJournal": "<slot>|<argument texts separated by |>" of the last call, as a
// new BSTR the caller frees.
using ProbeJournalFn = BSTR(__stdcall*)();
}
