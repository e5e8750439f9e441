#pragma once
// The page scripts (".pas") of a frame's page: the engine requests them as scripts, the frame's
// resource routing hands each one to the cache handler, which loads it for the frame and gives
// the page's JavaScript engine nothing, and the frame runs them with its script host at the
// page's load end.
#include <memory>
#include <mutex>
#include <vector>

#include "cache/ResourceData.h"
#include "engine/CefRequest.h"

namespace frame {

using cache::ResourceDataPtr;

// FlstResDatas: the engine's I/O thread adds, the main thread reads and clears. The main thread
// reads a record only through its hand-over (`script`).
class TResourceDataList {
 public:
  void Add(ResourceDataPtr record);
  void Clear();
  std::vector<ResourceDataPtr> Items();

 private:
  std::mutex m_;
  std::vector<ResourceDataPtr> items_;
};

// Whether a request is a page script: requested as a script and named ".pas" (any case).
bool IsPageScriptRequest(CefRefPtr<CefRequest> request);

}  // namespace frame
