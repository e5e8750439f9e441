// TResManage: loading the indexes at start with the version check before it, and clearing.
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/GuidText.h"
#include "cache/CacheText.h"
#include "cache/HostRequests.h"
#include "cache/ResManage.h"

namespace cache {
namespace {

// An index holds a few hundred bytes an entry; a file beyond this is no index of ours and is
// not read into memory.
constexpr std::uint64_t kMaxIndexFileBytes = 256ull * 1024 * 1024;
// Lies in the cache root, beside the folders. It is compared here and written by SaveRes.
constexpr const wchar_t* kVersionFileName = L"version.txt";

std::wstring ReadErrorText(IndexError error) {
  switch (error) {
    case IndexError::BadStringLength:
    case IndexError::NegativeLength: return L"读字符串错.";
    case IndexError::Truncated: return L"读取超出文件末尾.";
    case IndexError::None: break;
  }
  return {};
}

// Answers 0 when the file cannot be queried, which passes the size limit and leaves the outcome to
// the read after it.
std::uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The test for braces is looser than IsStoredFileName. It also takes in files that an earlier
// ClearFolder could only rename, so each clearing tries them again.
bool IsClearedName(const std::wstring& name) {
  return (name.size() >= 2 && name.front() == L'{' && name.back() == L'}') ||
         win::WideEqualsNoCase(name, kIndexFileName);
}

}  // namespace

void TResManage::LoadIndex(const OfflineSettings& settings) {
  if (loaded_) return;
  // Set before the version check, which handles window messages while it waits: a call coming in
  // from there returns at once.
  loaded_ = true;
  {
    std::lock_guard lock(lock_);
    settings_ = settings;
  }
  requestTimeOutMs_ = settings.requestTimeOutMs;
  // Must run outside lock_: it can wait for the network for seconds, and it takes lock_ itself to
  // note a new version.
  if (KeepCacheAfterVersionCheck()) {
    Log(L"读取索引1");
    const DWORD start = ::GetTickCount();
    {
      std::lock_guard lock(lock_);
      indexes_.clear();
      for (const auto& [folder, host] : settings_.hosts) ReadFolderIndex(folder);
    }
    Log(L"读取缓存耗时：" + std::to_wstring(::GetTickCount() - start));
  } else {
    Log(L"ClearAllBuffer 1");
    {
      std::lock_guard lock(lock_);
      for (const auto& [folder, host] : settings_.hosts)
        ClearFolder(settings_.root + folder + L"\\");
    }
    Log(L"ClearAllBuffer 2");
  }
}

// Under lock_.
void TResManage::ReadFolderIndex(const std::wstring& folder) {
  FolderIndex& index = indexes_[win::WideToAnsi(folder)];
  // Starts empty, so a missing or refused file leaves the folder with an index that has no
  // entries.
  index = FolderIndex{};
  const std::wstring storeRoot = settings_.root + folder + L"\\";
  const std::wstring path = storeRoot + kIndexFileName;
  if (!win::FileExists(path)) return;
  std::string bytes;
  if (FileSize(path) > kMaxIndexFileBytes || !win::ReadFileBytes(path, bytes)) {
    Log(L"读取缓存文件" + path + L" 失败:" + L"无法读取文件.");
    return;
  }
  const IndexReadResult read = DecodeIndex(bytes);
  Log(L"读取缓存文件" + path + L" 版本=" + std::to_wstring(read.version) + L" 行数：" +
      std::to_wstring(read.count));
  // The root comes from the present settings and not from the file, so the entries still find
  // their contents after the whole cache has moved.
  const std::string ansiRoot = win::WideToAnsi(storeRoot);
  for (const IndexEntry& e : read.entries) {
    index.entries.emplace(e.sIndexKey, StoredEntry{e, ansiRoot, 0});  // a duplicate key is dropped
  }
  // The entries decoded ahead of the error are already in the index, so a truncated file loses
  // only its tail.
  if (read.error != IndexError::None) {
    Log(L"读取缓存文件" + path + L" 失败:" + ReadErrorText(read.error));
  }
}

// Answers true to read the stored indexes and false to clear them. Only a valid answer that
// differs from the local version file clears; without a version URL, or when every try fails, the
// cache is kept so that it can serve offline.
bool TResManage::KeepCacheAfterVersionCheck() {
  const std::wstring url = settings_.verUrl;
  if (url.empty()) return true;
  Log(L"正在检查版本[" + url + L"],超时设置为" + std::to_wstring(settings_.requestTimeOutMs) +
      L"毫秒");
  for (const VersionTry& t : VersionTries(url, settings_.requestTimeOutMs)) {
    const std::optional<ReplyOutcome> answer = GetAndWait(t.url, t.timeoutMs);
    if (!answer) {
      // Makes the thread's passes test the network; a later try that succeeds sets it back.
      canConnect_ = false;
      Log(L"获取版本超时：" + t.url);
      continue;
    }
    if (!IsVersionAnswer(answer->text)) {
      canConnect_ = false;
      Log(L"获取版本失败[" + answer->text + L"]：" + t.url);
      continue;
    }
    canConnect_ = true;
    const std::wstring versionFile = settings_.root + kVersionFileName;
    std::string localBytes;
    // A missing or unreadable version file counts as "", which differs from any non-empty answer,
    // so a first start with a version URL takes the clearing path.
    const std::wstring local =
        win::ReadFileBytes(versionFile, localBytes) ? win::AnsiToWide(localBytes) : std::wstring();
    if (local == answer->text) {
      Log(L"当前版本[" + answer->text + L"]与服务端一致");
      return true;
    }
    Log(L"检测到版本不一致[" + local + L"][" + answer->text + L"]：");
    // The new version is only remembered here; SaveRes writes it after contents and indexes. A
    // process that ends before then finds the old version at its next start and clears again.
    std::lock_guard lock(lock_);
    newVersionText_ = answer->text;
    newVersionPath_ = versionFile;
    return false;
  }
  return true;
}

void TResManage::ClearRes() {
  std::lock_guard lock(lock_);
  indexes_.clear();
  // An empty root must stop here: the folder paths would become relative, and the clearing would
  // go to the current folder.
  if (settings_.hosts.empty() || settings_.root.empty() || !win::FolderExists(settings_.root))
    return;
  for (const auto& [folder, host] : settings_.hosts) ClearFolder(settings_.root + folder + L"\\");
}

// Under lock_. Deletes the stored contents and the index; a file that cannot be deleted (held
// open by someone) gets a new GUID name, so no entry refers to it any more.
void TResManage::ClearFolder(const std::wstring& folder) {
  // The names are collected first, because a file renamed during the listing could turn up in it
  // again under its new name.
  std::vector<std::wstring> files;
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    if (!win::IsFolderEntry(data) && IsClearedName(data.cFileName)) files.push_back(data.cFileName);
  });
  Log(L"目录：" + folder + L" 需要清除" + std::to_wstring(files.size()) + L"个文件");
  for (const std::wstring& name : files) {
    const std::wstring path = folder + name;
    if (::DeleteFileW(path.c_str())) continue;
    const std::wstring renamed = folder + win::NewGuidText();
    if (::MoveFileW(path.c_str(), renamed.c_str())) {
      Log(L"删除失败：" + path + L" ,改名为：" + renamed);
    } else {
      Log(L"删除失败：" + path + L" ,改名失败：" + std::to_wstring(::GetLastError()));
    }
  }
}

}  // namespace cache
