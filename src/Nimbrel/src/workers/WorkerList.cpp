/*
 * Keeps reference-counted workers in a vector and drops those that have finished. Adding an entry
 * enables a timer whose handler, Purge, sweeps the list. The lock is recursive, so methods can
 * call one another while holding it, and a caller that uses an index in a later call must hold
 * Lock across both, since another thread or a purge can shift the entries. Removed entries are
 * moved into a local that outlives the lock, because releasing a last reference can run a worker's
 * destructor.
 */
#include "WorkerList.h"

#include <mutex>
#include <stdexcept>

#include "BackgroundWorker.h"
#include "Text/Utf.h"

namespace nimbrel::workers {
namespace {

bool SameText(const std::wstring& a, const std::wstring& b) { return text::WideEqualsNoCase(a, b); }

}  // namespace

TBackgroundWorkerList::TBackgroundWorkerList() : timer_(std::make_unique<TTimer>()) {
  timer_->SetInterval(kPurgeIntervalMs);
  timer_->SetOnTimer([this] { Purge(); });
}

// The order matters: the flag stops Clear from touching the timer again through UpdateTimer, and
// the timer goes before the entries because its handler holds a bare pointer to this list.
TBackgroundWorkerList::~TBackgroundWorkerList() {
  destroying_ = true;
  timer_.reset();
  Clear(L"");
}

// Callers hold the lock, since the entries are read here. Repeated calls are cheap: SetEnabled
// does nothing when the value is unchanged, so adding a second worker does not restart the running
// interval.
void TBackgroundWorkerList::UpdateTimer() {
  if (purging_ || destroying_ || !timer_) return;
  timer_->SetEnabled(!entries_.empty());
}

// The caller must hold the lock through its use of the index, or the check proves nothing.
void TBackgroundWorkerList::CheckIndex(int index) const {
  if (index < 0 || size_t(index) >= entries_.size()) {
    throw std::out_of_range("TBackgroundWorkerList index " + std::to_string(index));
  }
}

int TBackgroundWorkerList::Count() {
  std::lock_guard lock(lock_);
  return int(entries_.size());
}

ComRef<IBackgroundWorker> TBackgroundWorkerList::Items(int index) {
  std::lock_guard lock(lock_);
  CheckIndex(index);
  return entries_[size_t(index)];
}

ComRef<IBackgroundWorker> TBackgroundWorkerList::Find(const std::wstring& name) {
  std::lock_guard lock(lock_);
  for (auto& w : entries_) {
    if (w && SameText(w->Name(), name)) return w;
  }
  return nullptr;
}

void TBackgroundWorkerList::Put(int index, IBackgroundWorker* worker) {
  std::lock_guard lock(lock_);
  CheckIndex(index);
  entries_[size_t(index)] = worker;
}

// Replaces the first match in any namespace; when no name matches, the worker is not stored.
void TBackgroundWorkerList::PutByName(const std::wstring& name, IBackgroundWorker* worker) {
  std::lock_guard lock(lock_);
  for (auto& w : entries_) {
    if (w && SameText(w->Name(), name)) {
      w = worker;
      return;
    }
  }
}

void TBackgroundWorkerList::Purge() {
  std::vector<ComRef<IBackgroundWorker>> dropped;  // released after the lock
  {
    std::lock_guard lock(lock_);
    purging_ = true;
    // Walks backwards so that an erase shifts only entries already visited.
    for (size_t i = entries_.size(); i-- > 0;) {
      if (!entries_[i] || entries_[i]->Finished()) {
        dropped.push_back(std::move(entries_[i]));
        entries_.erase(entries_.begin() + std::ptrdiff_t(i));
      }
    }
    purging_ = false;
  }
}

int TBackgroundWorkerList::AddWorker(IBackgroundWorker* worker) {
  std::lock_guard lock(lock_);
  entries_.emplace_back(worker);
  UpdateTimer();
  return int(entries_.size()) - 1;
}

ComRef<IBackgroundWorker> TBackgroundWorkerList::Add(const std::wstring& name,
                                                     const std::wstring& nameSpace) {
  if (name.empty())
    throw EBackgroundWorker(L"[TBackgroundWorkerList.Add] AName Parameter cannot empty!");
  // The name and namespace are set before the worker enters the list, so another thread's search
  // cannot meet it unnamed.
  ComRef<IBackgroundWorker> worker = win::MakeComObject<TBackgroundWorker>();
  worker->SetName(name);
  worker->SetNamespace(nameSpace);
  AddWorker(worker.Get());
  return worker;
}

void TBackgroundWorkerList::Clear(const std::wstring& nameSpace) {
  std::vector<ComRef<IBackgroundWorker>> dropped;
  {
    std::lock_guard lock(lock_);
    if (nameSpace.empty()) {
      // The swap empties the list in one step and leaves the references to be released after the
      // lock.
      dropped.swap(entries_);
    } else {
      for (size_t i = entries_.size(); i-- > 0;) {
        // Case is ignored here and in CancelAll, whereas IndexOfName compares the namespace
        // exactly.
        if (!entries_[i] || SameText(entries_[i]->Namespace(), nameSpace)) {
          dropped.push_back(std::move(entries_[i]));
          entries_.erase(entries_.begin() + std::ptrdiff_t(i));
        }
      }
    }
    UpdateTimer();
  }
}

void TBackgroundWorkerList::CancelAll(const std::wstring& nameSpace, bool wait) {
  // The workers are picked under the lock but waited for outside it: a worker thread that uses
  // the list meanwhile must not be blocked by the wait for its own end.
  std::vector<ComRef<IBackgroundWorker>> targets;
  {
    std::lock_guard lock(lock_);
    for (size_t i = entries_.size(); i-- > 0;) {
      // The copied reference keeps the worker alive through Cancel and WaitFor even if a purge
      // drops it from the list meanwhile.
      ComRef<IBackgroundWorker> w = entries_[i];
      if (!w || !w->IsBusy() || w->Finished()) continue;
      if (!nameSpace.empty() && !SameText(w->Namespace(), nameSpace)) continue;
      targets.push_back(w);
    }
    UpdateTimer();
  }
  // The last entry comes first; with `wait`, each worker has ended its wait before the next one is
  // asked to stop.
  for (auto& w : targets) {
    w->Cancel();
    if (wait) w->WaitFor();
  }
}

void TBackgroundWorkerList::Delete(int index) {
  // Declared before the lock guard, so it is destroyed after it and the worker is released
  // unlocked. Remove relies on the same order.
  ComRef<IBackgroundWorker> dropped;
  std::lock_guard lock(lock_);
  CheckIndex(index);
  dropped = std::move(entries_[size_t(index)]);
  entries_.erase(entries_.begin() + index);
  UpdateTimer();
}

void TBackgroundWorkerList::Insert(int index, IBackgroundWorker* worker) {
  std::lock_guard lock(lock_);
  // An index equal to the size is allowed and appends: with 3 entries, 3 passes and 4 reaches
  // CheckIndex, which throws. CheckIndex alone would refuse 3 as well.
  if (index < 0 || size_t(index) > entries_.size()) CheckIndex(index);
  entries_.emplace(entries_.begin() + index, worker);
  UpdateTimer();
}

int TBackgroundWorkerList::IndexOf(IBackgroundWorker* worker) {
  std::lock_guard lock(lock_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].Get() == worker) return int(i);
  }
  return -1;
}

int TBackgroundWorkerList::IndexOfName(const std::wstring& name, const std::wstring& nameSpace) {
  std::lock_guard lock(lock_);
  for (size_t i = 0; i < entries_.size(); ++i) {
    auto& w = entries_[i];
    if (w && SameText(w->Name(), name) && w->Namespace() == nameSpace) return int(i);
  }
  return -1;
}

int TBackgroundWorkerList::Remove(IBackgroundWorker* worker) {
  ComRef<IBackgroundWorker> dropped;
  std::lock_guard lock(lock_);
  // IndexOf takes the lock a second time on this thread, which works only because the lock is
  // recursive.
  const int index = IndexOf(worker);
  if (index < 0) {
    UpdateTimer();
    return -1;
  }
  dropped = std::move(entries_[size_t(index)]);
  entries_.erase(entries_.begin() + index);
  return index;
}

ComRef<IBackgroundWorker> TBackgroundWorkerList::First() {
  std::lock_guard lock(lock_);
  return entries_.empty() ? nullptr : entries_.front();
}

ComRef<IBackgroundWorker> TBackgroundWorkerList::Last() {
  std::lock_guard lock(lock_);
  return entries_.empty() ? nullptr : entries_.back();
}

}  // namespace nimbrel::workers
