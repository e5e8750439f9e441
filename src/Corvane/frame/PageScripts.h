#pragma once
// The page scripts (".pas") of a frame's page: the engine requests them as scripts, the frame's
// resource routing loads each one for the frame and gives the page's JavaScript engine nothing,
// and the frame runs them with its script host at the page's load end.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CefResourceHandler.h"

namespace frame {

// One page script: its URL and, once loaded, its text (ANSI, as served). The I/O thread writes
// the text before it sets `finished`; the main thread reads the text only once it is set.
struct TKqResoureData {
  std::wstring url;
  std::string text;
  std::atomic<bool> finished{false};
};
using ResourceDataPtr = std::shared_ptr<TKqResoureData>;

// FlstResDatas: the engine's I/O thread adds, the main thread reads and clears.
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

// I/O thread: a handler that loads the script into `record` through the engine's own pipeline
// and answers the page an empty script.
CefRefPtr<CefResourceHandler> NewPageScriptHandler(CefRefPtr<CefRequest> request,
                                                   ResourceDataPtr record);

}  // namespace frame
