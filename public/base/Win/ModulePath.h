#pragma once
// Paths of the running modules.
#include <windows.h>

#include <string>

namespace win {

// The module that contains the given address (a function or static of the caller's module):
// the same code linked into a DLL, a program or a test answers for its own file.
HMODULE ModuleOfAddress(const void* address);
// Full path of a module (nullptr: the process's program).
std::wstring ModulePath(HMODULE module);

}  // namespace win
