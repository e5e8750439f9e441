// A library that pages call through "tamberk://DLL/PageLib.dll/Run/...": the export Run takes
// the items as an open array of system strings and answers a script for the page.
// Journal: "Run <items joined by ,>". Faults on request (common/Fault.h).
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "common/Fault.h"
#include "common/Journal.h"

namespace {
HMODULE Self() {
  HMODULE m = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&Self), &m);
  return m;
}
}  // namespace

extern "C" BOOL __stdcall Run(BSTR* items, int highIndex, BSTR* result) {
  fakes::FaultWhenScripted(Self(), L"Run");
  std::wstring joined;
  for (int i = 0; i <= highIndex; ++i)
    joined += (i ? L"," : L"") + std::wstring(items[i] ? items[i] : L"");
  fakes::WriteJournal(fakes::JournalPath(Self(), L"PageLib"), L"Run " + joined);
  const std::wstring script = L"document.title = 'lib:" + joined + L"';";
  *result = ::SysAllocString(script.c_str());
  return TRUE;
}
