// A library that a test lays beside the program under a namespace's name ("gate.dll"): its
// functions take a business-action call through the library route.
//   Wait: sets the event "VelmontGateEntered-<process id>", then waits (at most a minute) for
//         the event "VelmontGate-<process id>"; answers "gate".
//   Echo: answers its first argument.
//   Fault: writes to address 0 (an access violation, which no C++ catch of the caller sees).
#include <windows.h>

#include <cstdint>
#include <string>

#include "corvane/ContextIntf.h"

namespace {

corvane::DBool Answer(IAppContext* context, const std::string& text) {
  if (!context) return 0;
  IJsCallerInf* caller = nullptr;
  context->JsCaller(&caller);
  if (!caller) return 0;
  caller->SetRetData(text.c_str());
  caller->Release();
  return 1;
}

}  // namespace

extern "C" {

corvane::DBool __stdcall Wait(IAppContext* context) {
  const std::wstring pid = std::to_wstring(::GetCurrentProcessId());
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, (L"VelmontGateEntered-" + pid).c_str());
  ::SetEvent(entered);
  ::CloseHandle(entered);
  HANDLE gate = ::CreateEventW(nullptr, TRUE, FALSE, (L"VelmontGate-" + pid).c_str());
  ::WaitForSingleObject(gate, 60000);
  ::CloseHandle(gate);
  return Answer(context, "gate");
}

corvane::DBool __stdcall Echo(IAppContext* context) {
  if (!context) return 0;
  IJsCallerInf* caller = nullptr;
  context->JsCaller(&caller);
  const std::string first = caller && caller->FunCount() > 0 ? caller->GetFunParamValue(0) : "";
  if (caller) caller->Release();
  return Answer(context, first);
}

corvane::DBool __stdcall Fault(IAppContext*) {
  volatile std::uintptr_t zero = 0;  // read at run time: the compiler cannot drop the write
  *reinterpret_cast<volatile int*>(zero) = 1;
  return 1;
}

}  // extern "C"
