#include "cache/CacheWiring.h"

#include "cache/ResManage.h"
#include "cache/ResourceHandle.h"
#include "shell/Quillon.h"

namespace cache {
namespace {

constexpr const wchar_t* kDefaultBufferFolder = L"DataBuffer\\";

}  // namespace

void LoadOfflineBuffer(shell::TQuillon& quillon) {
  rules::TControlParams& cp = quillon.ControlParams;
  // Without a configured root the cache lies beside the library, never in whatever folder
  // happens to be current.
  if (cp.BufferDir.empty()) cp.BufferDir = shell::TQuillon::LibraryFolder() + kDefaultBufferFolder;
  OfflineSettings settings;
  settings.root = cp.BufferDir;
  settings.verUrl = cp.sVerUrl;
  settings.hosts = quillon.FlstOffLineHost;
  settings.requestTimeOutMs = cp.iRequestTimeOut;
  std::shared_ptr<TResManage> manager = GetResManage();
  manager->LoadIndex(settings);
  // Without pre-loading no page's load end asks for the save gate: nothing queued could be
  // stored until a new load cycle begins (the http switch).
  if (!cp.Browser.EnablePreBuffer) manager->ShutSaveQueue(L"未开启预加载");
  manager->Resume();
}

void SaveOfflineCache() { GetResManage()->ForceSaveRes(); }

}  // namespace cache
