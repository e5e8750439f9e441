#pragma once
// Loads the engine library from a full path and binds its exports (capi/CefExportsCapi.h); the
// face's process-wide functions and static Create functions then reach that library through the
// boundary layer (wrap/). Thread: the loading thread (the future UI thread) for Load and Unload.
#include <windows.h>

#include <stdexcept>
#include <string>

namespace cef_library {

// Why a library could not be used: the system error text, or "Invalid CEF Library version".
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Answers at once when a library is already bound. Throws LoadError: a library that lacks any
// export the application binds is of another branch and is refused whole.
void Load(const std::wstring& fullPath);
bool IsLoaded();
// The loaded module (nullptr when none).
HMODULE Module();
// Forgets the bindings and unloads the library (after CefShutdown).
void Unload();

}  // namespace cef_library
