// The cache manager on its own, in this process (its thread not started): the version check
// before the indexes are read (a changed version clears the cache; an https version URL is tried
// over http first), clearing with a stored file that cannot be deleted, and the save queue: kept
// within its bound of bytes, shut for a load cycle whose gate cannot open, stored at close.
#include <gtest/gtest.h>

#include <map>

#include "HttpFixture.h"
#include "Win/Ansi.h"
#include "Win/FileSystem.h"
#include "Win/FileText.h"
#include "Win/FolderEntries.h"
#include "Win/GuidText.h"
#include "Win/Handle.h"
#include "cache/CacheText.h"
#include "cache/IndexFile.h"
#include "cache/ResManage.h"
#include "support/TestSupport.h"

namespace {

std::vector<std::wstring> StoredNames(const std::wstring& folder) {
  std::vector<std::wstring> names;
  win::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& d) {
    if (cache::IsStoredFileName(std::wstring_view(d.cFileName))) names.push_back(d.cFileName);
  });
  return names;
}

// A cache root with one folder "site" holding `count` stored contents and their index.
struct CacheRoot {
  testing_support::ScratchDir dir;
  std::wstring Root() const { return dir.path(); }
  std::wstring Folder() const { return dir / L"site\\"; }
  std::vector<std::wstring> names;

  explicit CacheRoot(int count) {
    ::CreateDirectoryW(Folder().c_str(), nullptr);
    std::vector<cache::IndexEntry> entries(count);
    std::vector<std::pair<const cache::IndexEntry*, std::int64_t>> sized;
    for (int i = 0; i < count; ++i) {
      names.push_back(win::NewGuidText());
      entries[i].sIndexKey = "/r" + std::to_string(i) + ".js";
      entries[i].sStoreFileName = win::WideToAnsi(names.back());
      testing_support::WriteFileBytes(Folder() + names.back(), "content");
    }
    for (const auto& e : entries) sized.emplace_back(&e, 0);
    testing_support::WriteFileBytes(Folder() + cache::kIndexFileName, cache::EncodeIndex(sized));
  }
  cache::OfflineSettings Settings(const std::wstring& verUrl, DWORD timeoutMs = 3000) const {
    return {Root(), verUrl, {{L"site", L"127.0.0.1/site"}}, timeoutMs};
  }
};

// A finished resource of the folder "site" of `root`, worth storing.
cache::ResourceDataPtr Resource(const CacheRoot& root, const std::string& key,
                                const std::string& content) {
  auto r = std::make_shared<cache::TKqResoureData>();
  r->sUrl = "http://127.0.0.1/site" + key;
  r->sBufferDir = "site";
  r->sBufferHost = "127.0.0.1/site";
  r->sStoreRoot = win::WideToAnsi(root.Folder());
  r->sIndexKey = key;
  r->MimeType = "application/javascript";
  r->mResource = content;
  r->bNeedSave = true;
  r->bFinished = true;
  return r;
}

// The keys of the index written to the folder, and their stored contents.
std::map<std::string, std::string> StoredContents(const CacheRoot& root) {
  std::map<std::string, std::string> stored;
  const auto index =
      cache::DecodeIndex(testing_support::ReadFileBytes(root.Folder() + cache::kIndexFileName));
  for (const auto& e : index.entries) {
    stored[e.sIndexKey] =
        testing_support::ReadFileBytes(root.Folder() + win::AnsiToWide(e.sStoreFileName));
  }
  return stored;
}

// A manager of `root` whose indexes are read (no version check).
std::shared_ptr<cache::TResManage> LoadedManager(const CacheRoot& root) {
  auto manager = std::make_shared<cache::TResManage>();
  manager->LoadIndex(root.Settings(L""));
  return manager;
}

std::string DayLog() {
  std::string all;
  const std::wstring temp = testing_support::ExeDir() + L"Temp\\";
  win::ForEachEntry(temp, [&](const WIN32_FIND_DATAW& d) {
    all += testing_support::ReadFileBytes(temp + d.cFileName);
  });
  return all;
}

}  // namespace

TEST(CacheManager, ChangedVersionClearsTheCacheAndTheSameVersionKeepsIt) {
  const std::wstring site = http_test::UniqueName(L"ver");
  testing_support::WriteFileBytes(http_test::SiteFolder(site) + L"version.txt", "version=2");
  const std::wstring url = http_test::DualUrl(L"http", L"/site/" + site + L"/version.txt");
  {
    CacheRoot root(3);
    testing_support::WriteFileBytes(root.Root() + L"version.txt", "version=2");
    auto manager = std::make_shared<cache::TResManage>();
    manager->LoadIndex(root.Settings(url));
    EXPECT_TRUE(manager->FbCanConect());
    EXPECT_EQ(manager->BufFileCount(), 3u);
    EXPECT_EQ(StoredNames(root.Folder()).size(), 3u);
  }
  {
    CacheRoot root(3);
    testing_support::WriteFileBytes(root.Root() + L"version.txt", "version=1");
    auto manager = std::make_shared<cache::TResManage>();
    manager->LoadIndex(root.Settings(url));
    EXPECT_EQ(manager->BufFileCount(), 0u);
    EXPECT_TRUE(StoredNames(root.Folder()).empty());
    EXPECT_FALSE(win::FileExists(root.Folder() + cache::kIndexFileName));
    // The new version is written with the next index, not before: a process ended now clears
    // the cache again at its next start.
    EXPECT_EQ(testing_support::ReadFileBytes(root.Root() + L"version.txt"), "version=1");
  }
  win::DeleteFolderTree(http_test::SiteFolder(site));
}

TEST(CacheManager, HttpsVersionUrlIsTriedOverHttpFirst) {
  const std::wstring site = http_test::UniqueName(L"ver");
  // The server holds both answers back beyond their time-outs (300 ms, then 5,000 ms).
  const std::wstring path = L"/site/" + site + L"/version.txt?hang=6";
  CacheRoot root(1);
  auto manager = std::make_shared<cache::TResManage>();
  manager->LoadIndex(root.Settings(http_test::DualUrl(L"https", path), 300));
  EXPECT_FALSE(manager->FbCanConect());
  EXPECT_EQ(manager->BufFileCount(), 1u);  // no answer: the cache is kept
  const auto asked = http_test::SiteRequests(site);
  EXPECT_EQ(asked.schemes, (std::vector<std::string>{"http", "https"}));
  EXPECT_EQ(asked.paths, std::vector<std::string>(2, win::WideToAnsi(path)));
  const std::string log = DayLog();
  const std::size_t overHttp =
      log.find(win::WideToAnsi(L"获取版本超时：" + http_test::DualUrl(L"http", path)));
  EXPECT_NE(overHttp, std::string::npos);
  EXPECT_NE(log.find(win::WideToAnsi(L"获取版本超时：" + http_test::DualUrl(L"https", path)),
                     overHttp == std::string::npos ? 0 : overHttp),
            std::string::npos);
}

// A stored file held by someone (here mapped as an image, which Wine, like Windows, will not
// let go) cannot be deleted: it gets a new GUID name, so no index entry refers to it any more.
TEST(CacheManager, ClearResRenamesAStoredFileThatCannotBeDeleted) {
  CacheRoot root(3);
  const std::wstring held = root.Folder() + root.names[0];
  ASSERT_TRUE(::CopyFileW((testing_support::FakesDir() + L"KQbgupKeeper.dll").c_str(), held.c_str(),
                          FALSE));
  // The trailing dot keeps the loader from adding ".dll" to a name without extension.
  win::UniqueModule image(
      ::LoadLibraryExW((held + L".").c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES));
  ASSERT_TRUE(image);
  ASSERT_FALSE(::DeleteFileW(held.c_str())) << "the hold does not keep the file";

  auto manager = std::make_shared<cache::TResManage>();
  manager->LoadIndex(root.Settings(L""));
  ASSERT_EQ(manager->BufFileCount(), 3u);
  manager->ClearRes();
  EXPECT_EQ(manager->BufFileCount(), 0u);
  const auto left = StoredNames(root.Folder());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0], root.names[0]);
  EXPECT_FALSE(win::FileExists(held));
  EXPECT_FALSE(win::FileExists(root.Folder() + cache::kIndexFileName));
  EXPECT_NE(DayLog().find(
                win::WideToAnsi(L"删除失败：" + held + L" ,改名为：" + root.Folder() + left[0])),
            std::string::npos);
}

// Resources queued while the gate is shut are kept up to the bound of bytes: past it the oldest
// go. Once the gate opens, the queue is stored (here at window close).
TEST(CacheManager, QueueKeepsTheNewestResourcesWithinItsBoundOfBytes) {
  CacheRoot root(0);
  auto manager = std::make_shared<cache::TResManage>(10);
  manager->LoadIndex(root.Settings(L""));
  for (const char* key : {"/a.js", "/b.js", "/c.js", "/d.js"}) {
    manager->AppendRes(Resource(root, key, "1234"));
    EXPECT_LE(manager->QueuedBytes(), 10u);
  }
  EXPECT_EQ(manager->QueueLength(), 2u);
  manager->asynSave(-1);
  manager->ForceSaveRes();
  EXPECT_EQ(StoredContents(root),
            (std::map<std::string, std::string>{{"/c.js", "1234"}, {"/d.js", "1234"}}));
  EXPECT_NE(DayLog().find(win::Utf8ToAnsi("待保存资源超过10字节，丢弃最早的")), std::string::npos);
}

// After a load with a failed request the gate cannot open in this cycle: the queue is dropped
// and takes nothing more, until the next cycle (an http switch, a clearing) starts; that cycle's
// resources are stored once its gate opens.
TEST(CacheManager, FailedLoadShutsTheQueueUntilTheNextLoadCycle) {
  CacheRoot root(0);
  auto manager = LoadedManager(root);
  manager->AppendRes(Resource(root, "/a.js", "a"));
  manager->CountLoadError();
  manager->asynSave(-1);
  EXPECT_EQ(manager->QueueLength(), 0u);
  manager->AppendRes(Resource(root, "/b.js", "b"));
  EXPECT_EQ(manager->QueueLength(), 0u);
  EXPECT_EQ(manager->QueuedBytes(), 0u);

  manager->ResetAutoSaveRes();
  manager->AppendRes(Resource(root, "/c.js", "c"));
  EXPECT_EQ(manager->QueueLength(), 1u);
  manager->asynSave(-1);
  manager->ForceSaveRes();
  EXPECT_EQ(StoredContents(root), (std::map<std::string, std::string>{{"/c.js", "c"}}));
  EXPECT_NE(
      DayLog().find(win::Utf8ToAnsi("资源缓存本轮无法生效（页面加载出错），丢弃待保存资源1个")),
      std::string::npos);
}

// A failed load while the gate is shut ends the cycle's chance to store at once: the queue is
// dropped and shut then, not only at the load end. Once the gate is open a failure changes nothing.
TEST(CacheManager, FailureWhileTheGateIsShutShutsTheQueueAtOnce) {
  CacheRoot root(0);
  auto manager = LoadedManager(root);
  manager->AppendRes(Resource(root, "/a.js", "a"));
  manager->CountLoadError();
  EXPECT_EQ(manager->QueueLength(), 0u);
  manager->AppendRes(Resource(root, "/b.js", "b"));
  EXPECT_EQ(manager->QueueLength(), 0u);

  manager->ResetAutoSaveRes();
  manager->asynSave(-1);
  manager->CountLoadError();
  manager->AppendRes(Resource(root, "/c.js", "c"));
  EXPECT_EQ(manager->QueueLength(), 1u);
}

// A queue shut while the gate's opening was in doubt (a failed http switch that a later load end
// may still judge a success) takes resources again once the gate opens.
TEST(CacheManager, OpeningTheGateOpensAShutQueue) {
  CacheRoot root(0);
  auto manager = LoadedManager(root);
  manager->ShutSaveQueue(L"切换到Http协议失败");
  manager->AppendRes(Resource(root, "/a.js", "a"));
  EXPECT_EQ(manager->QueueLength(), 0u);
  manager->asynSave(-1);
  manager->AppendRes(Resource(root, "/b.js", "b"));
  manager->ForceSaveRes();
  EXPECT_EQ(StoredContents(root), (std::map<std::string, std::string>{{"/b.js", "b"}}));
}

// At window close (ForceSaveRes) what is queued is stored and the index written, without the
// manager's thread.
TEST(CacheManager, QueueIsStoredAtWindowClose) {
  CacheRoot root(1);
  auto manager = std::make_shared<cache::TResManage>();
  manager->LoadIndex(root.Settings(L""));
  manager->ForceSaveRes();  // the gate is shut: nothing to store, the index stays
  manager->AppendRes(Resource(root, "/new.js", "fresh"));
  manager->AppendRes(Resource(root, "/r0.js", "changed"));
  manager->asynSave(-1);
  manager->ForceSaveRes();
  EXPECT_EQ(manager->QueueLength(), 0u);
  EXPECT_EQ(StoredContents(root),
            (std::map<std::string, std::string>{{"/new.js", "fresh"}, {"/r0.js", "changed"}}));
  EXPECT_EQ(StoredNames(root.Folder()).size(), 2u);  // the changed entry kept its file
}
