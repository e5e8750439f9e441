#pragma once
// The locked list of named workers with its purge timer (see WorkerIntf.h).
#include <memory>
#include <vector>

#include "Win/ComObject.h"
#include "Win/Handle.h"
#include "WorkerIntf.h"
#include "WorkerTimer.h"

namespace nimbrel::workers {

// How often finished workers are purged.
constexpr UINT kPurgeIntervalMs = 10000;

class TBackgroundWorkerList final : public win::ComObject<IBackgroundWorkerList> {
 public:
  TBackgroundWorkerList();  // main thread (its timer's window)

  int Count() override;
  ComRef<IBackgroundWorker> Items(int index) override;
  ComRef<IBackgroundWorker> Find(const std::wstring& name) override;
  void Put(int index, IBackgroundWorker* worker) override;
  void PutByName(const std::wstring& name, IBackgroundWorker* worker) override;
  TBackgroundWorkerList* Instance() override { return this; }
  void Purge() override;
  int AddWorker(IBackgroundWorker* worker) override;
  ComRef<IBackgroundWorker> Add(const std::wstring& name, const std::wstring& nameSpace) override;
  void Clear(const std::wstring& nameSpace) override;
  void CancelAll(const std::wstring& nameSpace, bool wait) override;
  void Delete(int index) override;
  void Insert(int index, IBackgroundWorker* worker) override;
  int IndexOf(IBackgroundWorker* worker) override;
  int IndexOfName(const std::wstring& name, const std::wstring& nameSpace) override;
  int Remove(IBackgroundWorker* worker) override;
  ComRef<IBackgroundWorker> First() override;
  ComRef<IBackgroundWorker> Last() override;
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  ~TBackgroundWorkerList() override;
  // The timer runs exactly while the list is not empty (not while purging or being destroyed).
  void UpdateTimer();
  void CheckIndex(int index) const;

  std::vector<ComRef<IBackgroundWorker>> entries_;  // entries may be empty
  win::CriticalSection lock_;                       // recursive, like the list's users expect
  std::unique_ptr<TTimer> timer_;
  bool purging_ = false;
  bool destroying_ = false;
};

}  // namespace nimbrel::workers
