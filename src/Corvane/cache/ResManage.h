#pragma once
// TResManage: the process-wide manager of the offline cache. It keeps one index per cache folder
// (loaded from and written to "MainIndex.idx"), the queue of finished resources waiting to be
// stored, the save gate that opens once a page loaded without errors and with enough requests,
// the network state with its load counters, and a background thread that stores the queue,
// writes the indexes and tests the network while it is down.
//
// Threads: the counters and the network state may be read and changed from any thread; the
// indexes and the queue are guarded by one lock (the engine's I/O thread looks entries up and
// queues records, the manager's thread stores them, the main thread loads, clears and saves);
// LoadIndex, asynSave, ResetAutoSaveRes, DisableBuffer, ForceSaveRes and ClearRes are called by
// the main thread.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "cache/IndexFile.h"
#include "cache/ResourceData.h"
#include "rules/QuillonText.h"

namespace cache {

// What LoadIndex works from (the start-up parameters).
struct OfflineSettings {
  std::wstring root;  // BufferDir, with a trailing "\"
  std::wstring verUrl;
  rules::HostList hosts;
  DWORD requestTimeOutMs = 3000;
};

// An index entry as the manager keeps it.
struct StoredEntry {
  IndexEntry entry;
  std::string sStoreRoot;  // the folder the stored file lies in, with "\"
  // The content's size when this process stored it (written to the index); 0 for entries read
  // from an earlier index.
  std::int64_t heldSize = 0;
  std::wstring StoredPath() const;
};

// While the save gate is shut, finished resources wait in the queue with their whole content.
// A first page's resources are a few megabytes; beyond this the queue holds what a page keeps
// asking for (a client polling a listed address) and the oldest records are dropped.
inline constexpr std::size_t kMaxQueuedBytes = 64u * 1024 * 1024;

class TResManage : public std::enable_shared_from_this<TResManage> {
 public:
  explicit TResManage(std::size_t maxQueuedBytes = kMaxQueuedBytes);
  ~TResManage();
  TResManage(const TResManage&) = delete;
  TResManage& operator=(const TResManage&) = delete;

  // ---- network state and counters (any thread) ----
  bool FbCanConect() const { return canConnect_; }
  void SetCanConnect(bool reachable) { canConnect_ = reachable; }
  int FiLoadCnt() const { return loadCount_; }
  int FiLoadErrCnt() const { return loadErrors_; }
  void CountLoad() { ++loadCount_; }
  // A failed load: while the gate is shut it can no longer open in this load cycle, so the queue
  // is shut (ShutSaveQueue).
  void CountLoadError();
  DWORD RequestTimeOutMs() const { return requestTimeOutMs_; }

  // ---- the indexes (any thread) ----
  // The entry of `key` in the folder's index.
  std::optional<StoredEntry> Find(const std::string& folder, const std::string& key);
  // BufFileCount: the entries of every folder index.
  std::size_t BufFileCount();
  // AppendRes: a finished record waiting to be stored (engine I/O thread). Dropped while the
  // queue is shut; the oldest records go once the queue holds more than its bound of bytes.
  void AppendRes(ResourceDataPtr record);
  std::size_t QueueLength();
  std::size_t QueuedBytes();

  // ---- main thread ----
  // Runs the version check, then reads every listed folder's index (or clears the folders when
  // the site changed). Only the first call of a process works; later ones return at once.
  void LoadIndex(const OfflineSettings& settings);
  // Starts the manager's thread (once).
  void Resume();
  // asynSave: opens the save gate after a page loaded without errors and with at least
  // `limitRequest` requests (any number when negative); an open gate takes resources into the
  // queue again when it was shut while the gate's opening was in doubt. After a load with errors
  // the gate cannot open before the next ResetAutoSaveRes: the queue is shut (ShutSaveQueue).
  void asynSave(std::int32_t limitRequest);
  // Starts a new load cycle: the gate shut, the counters at 0, the queue open again.
  void ResetAutoSaveRes();
  // The gate cannot open in this load cycle, or only after a judgement that may never come
  // (`reason` says why, for the log): what is queued is dropped and nothing more is queued until
  // ResetAutoSaveRes or the gate opens. Logged once a cycle.
  void ShutSaveQueue(const std::wstring& reason);
  void DisableBuffer();
  // At window close: stores the queue and writes the indexes.
  void ForceSaveRes();
  // Drops every index and clears the listed folders.
  void ClearRes();

  // Ends the thread at its next pass (any thread).
  void Terminate() { terminated_ = true; }

 private:
  struct FolderIndex {
    std::map<std::string, StoredEntry> entries;
    bool changed = false;
  };

  // The thread's work (TResManage.Execute) and one pass of its loop.
  void Execute();
  void Pass(struct PassState& state);
  // SaveResToDisk: stores the queued records; true when something was stored.
  bool SaveResToDisk();
  bool SaveOne(TKqResoureData& record);
  // SaveRes: stores the queue and writes the changed indexes (and a pending version text).
  void SaveRes();
  void ReadFolderIndex(const std::wstring& folder);
  void ClearFolder(const std::wstring& folder);
  bool KeepCacheAfterVersionCheck();
  void Log(const std::wstring& line);

  std::atomic<bool> canConnect_{true};
  std::atomic<int> loadCount_{0};
  std::atomic<int> loadErrors_{0};
  std::atomic<bool> canSave_{false};
  std::atomic<bool> disabled_{false};
  std::atomic<bool> isFirst_{true};
  std::atomic<bool> terminated_{false};
  std::atomic<DWORD> requestTimeOutMs_{3000};
  const std::size_t maxQueuedBytes_;

  std::mutex lock_;  // FLock: the indexes, the queue, the settings and the pending version text
  std::map<std::string, FolderIndex> indexes_;  // FLstResMgnt
  // Fqueue, each record with the size of its content when it was queued.
  std::deque<std::pair<ResourceDataPtr, std::size_t>> queue_;
  std::size_t queuedBytes_ = 0;  // the sizes in queue_
  bool queueShut_ = false;       // see ShutSaveQueue
  bool boundLogged_ = false;     // the bound's log line of this cycle
  bool offForSession_ = false;   // made after a manager's thread gave up: nothing is stored
  OfflineSettings settings_;
  std::wstring newVersionText_;  // FNewVerContent, written as newVersionPath_ after the indexes
  std::wstring newVersionPath_;

  bool loaded_ = false;   // main thread
  bool started_ = false;  // main thread

  friend std::shared_ptr<TResManage> GetResManage();
};

// The process-wide manager, made on first use (its thread runs only once resumed). After its
// thread gave up, the next call makes a new one that is off for the session: it has no thread to
// store anything, so it queues nothing (the give-up is logged). Any thread.
std::shared_ptr<TResManage> GetResManage();

}  // namespace cache
