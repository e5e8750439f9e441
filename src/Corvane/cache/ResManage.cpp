/*
 * Keeps the offline cache's indexes in memory and stores queued resources from a background
 * thread. AppendRes queues records; Execute runs Pass in a loop, and once asynSave has opened the
 * save gate (canSave_), SaveResToDisk drains the queue into files and SaveRes writes the indexes
 * that changed. Indexes, queue and byte count share lock_, while gManagerLock guards the process's
 * current manager. A load error before the gate opens discards the queue, and ResetAutoSaveRes
 * begins a new cycle.
 */
#include "cache/ResManage.h"

#include "Http/HttpClientIntf.h"
#include "Win/Ansi.h"
#include "Win/AtomicFile.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/GuidText.h"
#include "Win/HeldThread.h"
#include "shell/Quillon.h"

namespace cache {
namespace {

// The thread's rhythm: a pass every 50 ms, the queue stored every 200 ms, the network tested at
// most every second while it is down and its failure logged at most every ten seconds.
constexpr DWORD kPassMs = 50;
constexpr DWORD kSaveEveryMs = 200;
constexpr DWORD kNetworkTestEveryMs = 1000;
constexpr DWORD kNetworkFailLogEveryMs = 10000;
// After a failing pass the thread rests; after this many failures in a row it gives up (a next
// GetResManage makes a new manager) rather than spin on a lasting fault.
constexpr DWORD kFailureRestMs = 1000;
// With their rests, eleven failing passes take at least eleven seconds; one good pass starts the
// count again.
constexpr int kMaxFailuresInRow = 11;
constexpr DWORD kGiveUpRestMs = 3000;

std::mutex gManagerLock;
std::shared_ptr<TResManage>& Current() {
  static std::shared_ptr<TResManage> manager;
  return manager;
}
// A manager's thread gave up: later managers have no thread that would store what they queue.
bool gGaveUp = false;  // under gManagerLock

// Forgets the manager when it is still the process's one.
void Detach(const TResManage* manager) {
  // Locals are destroyed in reverse order, so this must stay declared before the guard.
  std::shared_ptr<TResManage> gone;  // released outside the lock
  std::lock_guard lock(gManagerLock);
  if (Current().get() == manager) gone = std::move(Current());
}

std::wstring Count(std::size_t n) { return std::to_wstring(n); }

}  // namespace

// Lives on Execute's stack and is used by that thread alone, so it needs no lock. It outlasts a
// failing pass, which keeps the time limits in force.
struct PassState {
  DWORD lastSave = 0;
  DWORD lastTest = 0;
  DWORD lastFailLog = 0;
  bool failLogged = false;
  http::ComRef<http::IHttpClient> client;
};

std::wstring StoredEntry::StoredPath() const {
  // Root and name are joined as they stand, so the root must end in a backslash.
  return win::AnsiToWide(sStoreRoot + entry.sStoreFileName);
}

std::shared_ptr<TResManage> GetResManage() {
  std::lock_guard lock(gManagerLock);
  if (!Current()) {
    Current() = std::make_shared<TResManage>();
    // Set before the pointer leaves the lock, so no caller can queue into a manager that has to
    // refuse.
    Current()->offForSession_ = gGaveUp;
  }
  return Current();
}

TResManage::TResManage(std::size_t maxQueuedBytes) : maxQueuedBytes_(maxQueuedBytes) {}
TResManage::~TResManage() = default;

void TResManage::Log(const std::wstring& line) { win::WriteLogMsgW(line); }

// Hands out a copy, which the caller can use after the lock is released while the thread changes
// the index.
std::optional<StoredEntry> TResManage::Find(const std::string& folder, const std::string& key) {
  std::lock_guard lock(lock_);
  const auto index = indexes_.find(folder);
  if (index == indexes_.end()) return std::nullopt;
  const auto it = index->second.entries.find(key);
  if (it == index->second.entries.end()) return std::nullopt;
  return it->second;
}

std::size_t TResManage::BufFileCount() {
  std::lock_guard lock(lock_);
  std::size_t n = 0;
  for (const auto& [folder, index] : indexes_) n += index.entries.size();
  return n;
}

void TResManage::AppendRes(ResourceDataPtr record) {
  std::lock_guard lock(lock_);
  if (queueShut_ || offForSession_) return;
  // The size is queued with the record, so exactly what was added is subtracted later, even if the
  // content changes meanwhile.
  const std::size_t bytes = record->mResource.size();
  queuedBytes_ += bytes;
  queue_.emplace_back(std::move(record), bytes);
  if (queuedBytes_ <= maxQueuedBytes_) return;
  std::size_t dropped = 0;
  // With a bound of 100 and sizes 40, 50 and 30 queued, the total of 120 drops the 40 and leaves
  // 80. A record larger than the bound by itself empties the queue, itself included.
  while (queuedBytes_ > maxQueuedBytes_ && !queue_.empty()) {
    queuedBytes_ -= queue_.front().second;
    queue_.pop_front();
    ++dropped;
  }
  if (!boundLogged_) {
    boundLogged_ = true;
    Log(L"待保存资源超过" + Count(maxQueuedBytes_) + L"字节，丢弃最早的" + Count(dropped) +
        L"个（本轮只记录一次）");
  }
}

std::size_t TResManage::QueueLength() {
  std::lock_guard lock(lock_);
  return queue_.size();
}

std::size_t TResManage::QueuedBytes() {
  std::lock_guard lock(lock_);
  return queuedBytes_;
}

void TResManage::CountLoadError() {
  ++loadErrors_;
  // Once the gate is open an error no longer discards the queue, but its count makes the next
  // asynSave refuse.
  if (!canSave_) ShutSaveQueue(L"页面加载出错");
}

// Stays in force until asynSave opens the gate or ResetAutoSaveRes starts a new cycle. Takes lock_
// itself, so callers must not hold it.
void TResManage::ShutSaveQueue(const std::wstring& reason) {
  std::lock_guard lock(lock_);
  if (queueShut_) return;
  queueShut_ = true;
  Log(L"资源缓存本轮无法生效（" + reason + L"），丢弃待保存资源" + Count(queue_.size()) +
      L"个，不再排队");
  queue_.clear();
  queuedBytes_ = 0;
}

void TResManage::Resume() {
  if (started_) return;
  started_ = true;
  // The thread's own reference keeps the manager alive after Detach. shared_from_this needs a
  // manager that a shared_ptr already owns.
  std::shared_ptr<TResManage> self = shared_from_this();
  // The thread holds the library: a host that unloads it meanwhile leaves its code in place.
  win::StartHeldThread("TResManage.Execute", [self] {
    win::GuardedVoid("TResManage.Execute", [&] { self->Execute(); });
    // After a give-up Execute has detached already; this second call then finds no manager or a
    // newer one and changes nothing.
    Detach(self.get());
  });
}

void TResManage::asynSave(std::int32_t limitRequest) {
  if (loadErrors_ > 0) {
    Log(L"页面加载时发生了" + std::to_wstring(loadErrors_) + L"次错误，所以资源缓存不生效！");
    ShutSaveQueue(L"页面加载出错");
    return;
  }
  Log(L"资源缓存已生效,当前已请求次数：" + std::to_wstring(loadCount_) + L" 阀值：" +
      std::to_wstring(limitRequest));
  // A negative limit opens the gate at once. With a limit of 20, 19 requests leave it shut, but
  // the queue is kept and a later call can still store it.
  if (limitRequest < 0 || loadCount_ >= limitRequest) {
    canSave_ = true;
    std::lock_guard lock(lock_);
    queueShut_ = false;
  } else {
    Log(L"页面加载请求次数少于" + std::to_wstring(limitRequest) + L"次，所以资源缓存不生效！");
  }
}

// Records already queued stay and wait for the next opening of the gate.
void TResManage::ResetAutoSaveRes() {
  canSave_ = false;
  loadCount_ = 0;
  loadErrors_ = 0;
  isFirst_ = true;
  std::lock_guard lock(lock_);
  queueShut_ = false;
  boundLogged_ = false;
}

void TResManage::DisableBuffer() {
  // The queue is not emptied here: SaveResToDisk lets its records go unwritten once the gate is
  // open.
  disabled_ = true;
  Log(L"缓存已被禁用！");
}

void TResManage::ForceSaveRes() {
  Log(L"退出时资源保存开始" + Count(QueueLength()));
  // Runs on the caller's thread; lock_ keeps it apart from a pass that is saving at the same time.
  if (SaveResToDisk()) SaveRes();
  Log(L"退出时资源保存结束" + Count(QueueLength()));
}

// Drains the whole queue and answers whether at least one content was written, which tells the
// caller to write the indexes. lock_ is held during the file writes, so AppendRes and Find wait
// for them.
bool TResManage::SaveResToDisk() {
  std::lock_guard lock(lock_);
  if (!canSave_) {
    Log(L"资源保存未生效SaveResToDisk！");
    return false;
  }
  if (!queue_.empty()) {
    Log((disabled_ ? L"资源释放=" : L"资源保存SaveResToDisk=") + Count(queue_.size()));
  }
  bool stored = false;
  while (!queue_.empty()) {
    // The record leaves the queue before it is stored, so one whose saving throws is not met again
    // on each following pass.
    ResourceDataPtr record = std::move(queue_.front().first);
    queuedBytes_ -= queue_.front().second;
    queue_.pop_front();
    if (disabled_ || !record->bNeedSave) continue;
    if (SaveOne(*record)) stored = true;
  }
  return stored;
}

// Under lock_. The content goes to the entry's file (a new GUID-named one for a new key).
bool TResManage::SaveOne(TKqResoureData& record) {
  if (record.mResource.empty()) return false;
  FolderIndex& index = indexes_[record.sBufferDir];
  const auto it = index.entries.find(record.sIndexKey);
  if (it != index.entries.end()) {
    StoredEntry& stored = it->second;
    index.changed = true;
    // The entry keeps its file name, so an index already on disk still leads to the new content.
    if (!win::WriteFileAtomic(stored.StoredPath(), record.mResource)) return false;
    stored.entry.MimeType = record.MimeType;
    stored.heldSize = std::int64_t(record.mResource.size());
    return true;
  }
  StoredEntry stored;
  stored.entry.sUrl = record.sUrl;
  stored.entry.sFileExt = record.sFileExt;
  stored.entry.bIsPsScript = record.bIsPsScript;
  stored.entry.iTotal = std::int64_t(record.mResource.size());
  stored.entry.sBufferDir = record.sBufferDir;
  stored.entry.sBufferHost = record.sBufferHost;
  stored.entry.sIndexKey = record.sIndexKey;
  stored.entry.sStoreFileName = win::WideToAnsi(win::NewGuidText());
  stored.entry.MimeType = record.MimeType;
  stored.entry.sLastModify = record.sLastModify;
  stored.sStoreRoot = record.sStoreRoot;
  stored.heldSize = stored.entry.iTotal;
  win::CreateFolderTree(win::AnsiToWide(record.sStoreRoot));
  // The entry joins the index only after its file is written, so a failed write leaves no entry
  // without content.
  if (!win::WriteFileAtomic(stored.StoredPath(), record.mResource)) return false;
  index.changed = true;
  index.entries.emplace(record.sIndexKey, std::move(stored));
  return true;
}

void TResManage::SaveRes() {
  if (!canSave_) {
    Log(L"资源保存未生效！");
    return;
  }
  Log(L"资源保存SaveRes=" + Count(QueueLength()));
  // Takes up what was queued since the caller's own drain, so the indexes written below include
  // it.
  SaveResToDisk();
  {
    std::lock_guard lock(lock_);
    for (auto& [folder, index] : indexes_) {
      // An empty index must be skipped: the path below takes its root from the first entry.
      if (!index.changed || index.entries.empty()) continue;
      std::vector<std::pair<const IndexEntry*, std::int64_t>> entries;
      entries.reserve(index.entries.size());
      // The pointers lead into the map and hold only while lock_ is kept, through EncodeIndex.
      for (const auto& [key, stored] : index.entries)
        entries.emplace_back(&stored.entry, stored.heldSize);
      // Written whole through the atomic writer: a process ended mid-write keeps the old index.
      const std::wstring path =
          win::AnsiToWide(index.entries.begin()->second.sStoreRoot) + kIndexFileName;
      if (win::WriteFileAtomic(path, EncodeIndex(entries))) {
        // After a failed write the flag stays set, and the next SaveRes tries again.
        index.changed = false;
      } else {
        Log(L"写入缓存索引失败：" + path);
      }
    }
  }
  Log(L"资源保存SaveRes 结束=" + Count(QueueLength()));
  std::wstring text, path;
  {
    std::lock_guard lock(lock_);
    // Swapping empties the members, so a new version is written once, and the file work happens
    // outside the lock.
    text.swap(newVersionText_);
    path.swap(newVersionPath_);
  }
  if (!text.empty()) {
    // Cuts after the last backslash: "D:\Cache\version.txt" gives "D:\Cache\".
    win::CreateFolderTree(path.substr(0, path.find_last_of(L'\\') + 1));
    win::WriteFileAtomic(path, win::WideToAnsi(text));
  }
}

void TResManage::Execute() {
  PassState state;
  http::SharedHttpClient()->Clone(state.client.GetAddressOf());
  isFirst_ = true;
  int failures = 0;
  while (!terminated_) {
    try {
      Pass(state);
      failures = 0;
    } catch (const std::exception& e) {
      Log(L"TResManage.Execute异常：" + win::AnsiToWide(e.what()));
      ::Sleep(kFailureRestMs);
      if (++failures >= kMaxFailuresInRow) {
        Log(L"TResManage.Execute异常过多，退出此线程!");
        {
          // The flag is set before Detach, so a manager made right afterwards already refuses
          // records. The scope must end first, because Detach takes the same non-recursive mutex.
          std::lock_guard lock(gManagerLock);
          gGaveUp = true;
        }
        Log(L"资源缓存管理已停止，本次运行不再缓存资源");
        Detach(this);
        ::Sleep(kGiveUpRestMs);
        return;
      }
    }
    ::Sleep(kPassMs);
  }
}

void TResManage::Pass(PassState& state) {
  const DWORD now = ::GetTickCount();
  if (isFirst_) {
    // The first save of a cycle waits for the gate and for something queued, then runs without
    // regard to the 200 ms rhythm, which holds from the next pass on.
    if (canSave_ && QueueLength() > 0) {
      Log(L"首次加载完成，资源保存开始" + Count(QueueLength()));
      if (SaveResToDisk()) SaveRes();
      isFirst_ = false;
      Log(L"首次加载完成，资源保存结束" + Count(QueueLength()));
    }
  } else if (now - state.lastSave >= kSaveEveryMs) {
    state.lastSave = now;
    if (SaveResToDisk()) SaveRes();
  }
  if (!canConnect_ && now - state.lastTest >= kNetworkTestEveryMs) {
    // Noted before the test, so a test that throws is not repeated on the very next pass.
    state.lastTest = now;
    // Caught here so that a failing network test does not count towards the failures that end the
    // thread.
    try {
      if (state.client->TestConnection(shell::GetQuillon().StartUrl(), nullptr)) {
        canConnect_ = true;
        Log(L"检测到网络已连通");
      } else if (!state.failLogged || now - state.lastFailLog >= kNetworkFailLogEveryMs) {
        // The flag lets the first failure be logged at any tick count: soon after a system start,
        // now - 0 is still below 10,000.
        state.failLogged = true;
        state.lastFailLog = now;
        Log(L"当前网络无法连通");
      }
    } catch (const std::exception& e) {
      Log(L"测试网络时异常：" + win::AnsiToWide(e.what()));
    }
  }
}

}  // namespace cache
