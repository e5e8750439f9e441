#pragma once
// TKqResoureData: one resource request that the cache handler serves, from the frame's routing
// to the save queue. Texts are ANSI (the index stores them so).
//
// Threads: the engine's I/O thread fills the record (the handler and its URL-request client run
// there); the frame's main thread reads a page script only through its hand-over (below); the
// cache manager's thread takes a queued record over whole.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace cache {

// A page script as the frame's main thread gets it. The I/O thread may still rewrite the
// record's content after `bFinished` (a late failure empties it or answers it from the stored
// copy), so the main thread never reads the record itself: the handler publishes the content
// once its answer is decided, and until then the script counts as not loaded.
class PageScriptHandOver {
 public:
  // The URL the frame knows the script by: set by the routing before the record is shared and
  // never changed afterwards. Any thread.
  void SetUrl(std::string url) { url_ = std::move(url); }
  const std::string& Url() const { return url_; }
  // I/O thread, once the answer is decided.
  void Publish(std::string content) {
    std::lock_guard lock(lock_);
    content_ = std::move(content);
  }
  // Main thread: the published content, nullopt before.
  std::optional<std::string> Content() const {
    std::lock_guard lock(lock_);
    return content_;
  }

 private:
  std::string url_;
  mutable std::mutex lock_;
  std::optional<std::string> content_;
};

struct TKqResoureData {
  std::string sUrl;
  std::string sFileName;  // last path part of the URL
  std::string sFileExt;   // with its dot
  std::atomic<bool> bFinished{false};
  bool bNeedSave = false;
  bool bIsPsScript = false;  // a ".pas" requested as a script: the frame runs it
  std::int64_t iTotal = 0;
  std::string mResource;      // the content
  HWND iCefHandle = nullptr;  // the requesting frame's window
  std::string sBufferDir;     // cache folder name
  std::string sBufferHost;    // host prefix of that folder
  std::string sStoreRoot;     // BufferDir + folder + "\"
  std::string sStoreFileName;
  std::string sIndexKey;
  std::string MimeType;  // kNotOfflineMime: not available offline
  std::string sLastModify;
  DWORD iBeginLoad = 0;
  PageScriptHandOver script;  // page scripts only
};
using ResourceDataPtr = std::shared_ptr<TKqResoureData>;

// The record of a resource that a frame's routing hands to the cache handler: `url`, in the
// cache folder `folder` (listed for `host`) below `bufferRoot` (BufferDir, with its "\"), asked
// for by the frame window `frame`; a page script also gets the URL of its hand-over. I/O thread.
ResourceDataPtr NewFrameRecord(const std::wstring& url, HWND frame, const std::wstring& bufferRoot,
                               const std::wstring& folder, const std::wstring& host,
                               bool pageScript);

// The MIME type of a record that could not be answered offline.
inline constexpr const char* kNotOfflineMime = "500";

}  // namespace cache
