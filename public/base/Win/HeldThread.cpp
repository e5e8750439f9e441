/*
 * Hands a heap record and a counted module reference over to the new thread: StartHeldThread takes
 * the reference before the thread exists and gives both back when creation fails, otherwise
 * HeldThreadMain destroys the record and then drops the reference.
 */
#include "Win/HeldThread.h"

#include <windows.h>

#include <memory>

#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"

namespace win {
namespace {

struct HeldWork {
  const char* name;
  std::function<void()> work;
  HMODULE module;
};

DWORD WINAPI HeldThreadMain(void* param) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<HeldWork> held(static_cast<HeldWork*>(param));
    // Kept outside the block because the record is destroyed before the reference is dropped.
    module = held->module;
    GuardedVoid(held->name, held->work);
  }  // everything of the work is gone before the module may be
  ::FreeLibraryAndExitThread(module, 0);
  return 0;  // not reached
}

}  // namespace

bool StartHeldThread(const char* name, std::function<void()> work) {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&HeldThreadMain), &module)) {
    return false;
  }
  auto held = std::make_unique<HeldWork>(HeldWork{name, std::move(work), module});
  UniqueHandle thread(::CreateThread(nullptr, 0, &HeldThreadMain, held.get(), 0, nullptr));
  if (!thread) {
    ::FreeLibrary(module);
    return false;
  }
  (void)held.release();  // the thread owns it now
  return true;
}

}  // namespace win
