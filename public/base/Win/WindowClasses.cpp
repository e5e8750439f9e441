/*
 * Registers window classes under this module's own instance and remembers their names, so that the
 * registry's destructor can unregister them. Creating a hidden window goes through the registry
 * first, so its class exists before the window does.
 */
#include "Win/WindowClasses.h"

#include <mutex>

#include "Win/ModulePath.h"

namespace win {

HINSTANCE ThisModuleInstance() {
  static const HINSTANCE instance =
      ModuleOfAddress(reinterpret_cast<const void*>(&ThisModuleInstance));
  return instance;
}

WindowClasses& WindowClasses::Instance() {
  static WindowClasses classes;
  return classes;
}

WindowClasses::~WindowClasses() {
  for (const std::wstring& name : names_) ::UnregisterClassW(name.c_str(), ThisModuleInstance());
}

bool WindowClasses::Register(WNDCLASSEXW wc) {
  wc.cbSize = sizeof(wc);
  wc.hInstance = ThisModuleInstance();
  std::lock_guard<CriticalSection> guard(lock_);
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  // An existing class keeps its own procedure and is not recorded in names_.
  if (::GetClassInfoExW(wc.hInstance, wc.lpszClassName, &existing)) return true;
  if (!::RegisterClassExW(&wc)) return false;
  names_.emplace_back(wc.lpszClassName);
  return true;
}

HWND CreateHiddenWindow(const wchar_t* className, WNDPROC proc, DWORD style, HWND parent,
                        void* userData) {
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (!WindowClasses::Instance().Register(wc)) return nullptr;
  HWND hwnd = ::CreateWindowExW(0, className, L"", style, 0, 0, 0, 0, parent, nullptr,
                                ThisModuleInstance(), nullptr);
  // Messages sent during CreateWindowExW reach the procedure while GWLP_USERDATA is still 0, so it
  // must cope with a null there.
  if (hwnd && userData) {
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(userData));
  }
  return hwnd;
}

}  // namespace win
