#pragma once
// TKqResoureData: one resource request that the cache handler serves, from the frame's routing
// to the save queue. Texts are ANSI (the index stores them so).
//
// Threads: the engine's I/O thread fills the record (the handler and its URL-request client run
// there); the frame's main thread reads a page script's content once `bFinished` is set; the
// cache manager's thread takes a queued record over whole.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace cache {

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
};
using ResourceDataPtr = std::shared_ptr<TKqResoureData>;

// The MIME type of a record that could not be answered offline.
inline constexpr const char* kNotOfflineMime = "500";

}  // namespace cache
