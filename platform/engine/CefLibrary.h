#pragma once
// Loads the engine library from a full path and binds its exports; the port's process-wide
// functions and static Create functions then reach that library. Thread: the loading thread
// (the future UI thread) for Load and Unload.
#include <stdexcept>
#include <string>

#include "CefEngineAbi.h"

namespace cef_library {

// Why a library could not be used: the system error text, or "Invalid CEF Library version".
class LoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Answers at once when a library is already bound. Throws LoadError.
void Load(const std::wstring& fullPath);
bool IsLoaded();
// The loaded module (nullptr when none), e.g. for test-only exports.
HMODULE Module();
// Forgets the bindings and unloads the library (after CefShutdown).
void Unload();

}  // namespace cef_library
