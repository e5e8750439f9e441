#pragma once
// Background threads of a module that its host may unload while they still run (a host that
// calls FreeLibrary on the framework library after starting its cache or a request). Each such
// thread holds a reference on the module that contains this code from its start until its work
// has ended and lets go of it as its very last act (FreeLibraryAndExitThread), so the loader
// never unmaps code that a thread is still running; the module unloads once the last of them
// ends. Joining them at unload instead would deadlock: a thread cannot end while the loader
// lock, held during the unload, is taken.
//
// The work must leave no thread_local object with a destructor behind: it would run after the
// module may be gone.
#include <functional>

namespace win {

// Runs `work` on a new thread of its own, through the boundary guard (`name` in its log line).
// False when no thread could be made: the work then does not run. Any thread.
bool StartHeldThread(const char* name, std::function<void()> work);

}  // namespace win
