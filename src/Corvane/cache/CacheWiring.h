#pragma once
// Where the rest of the library meets the offline cache: the start-up loads it, the frames reach
// it through their hooks, the windows save it when they close. Main thread.
#include "cache/LoadState.h"

namespace shell {
class TQuillon;
}

namespace cache {

// LoadOfflineBuffer: the manager loads its indexes from the start-up parameters (BufferDir, the
// version URL, the offline host list, the request time-out) and its thread starts.
void LoadOfflineBuffer(shell::TQuillon& quillon);
// The frames' hooks: the manager's network state, counters, gate and clearing.
cache::OfflineCacheHooks FrameHooks();
// ForceSaveRes of the process's manager, when there is one.
void SaveOfflineCache();

}  // namespace cache
