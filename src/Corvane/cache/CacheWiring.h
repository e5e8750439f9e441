#pragma once
// Where the start-up and the windows meet the offline cache: the start-up loads it, the windows
// save it when they close (the frames call the manager itself). Main thread.

namespace shell {
class TQuillon;
}

namespace cache {

// LoadOfflineBuffer: the manager loads its indexes from the start-up parameters (BufferDir, the
// version URL, the offline host list, the request time-out) and its thread starts.
void LoadOfflineBuffer(shell::TQuillon& quillon);
// ForceSaveRes of the process's manager, when there is one.
void SaveOfflineCache();

}  // namespace cache
