#pragma once
// What the sibling product's page object shares with its jobs and its device watcher: the
// plug-in's binder, the job locks, the lists of running add and install jobs and the watcher's
// state. Workers hold it too, so a job that still runs when the page object goes keeps what it
// uses.
#include <windows.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "Binders/KwbBinder.h"
#include "OsTools/OleVariant.h"
#include "Win/Handle.h"
#include "workers/WorkerIntf.h"

namespace nimbrel::bridges {

// The buffer the library answers into.
constexpr std::size_t kKwbAnswerBytes = 1048576;

// One zero-filled answer buffer, optionally holding an input KvList first.
class KwbBuffer {
 public:
  // Raises std::length_error for an input that does not fit with its terminator.
  explicit KwbBuffer(const std::string& input = {});
  char* data() { return bytes_.data(); }
  // The address of the variable pointing to the buffer, for the exports that take one.
  char** variable() { return &pointer_; }
  // A value of the KvList the library left: the buffer is terminated at its end first, since
  // the library may fill it to the last byte.
  std::string Value(const char* name);

 private:
  std::vector<char> bytes_;
  char* pointer_;
};

struct KwbShared {
  KwbShared();
  binders::TKWBExtInterface binder;
  // At most one library call of each job kind at a time (taken by the job threads).
  win::CriticalSection addLock, installLock, runLock, initLock;
  // The application IDs of the running add and install jobs. Main thread.
  std::vector<std::wstring> adding, installing;
  // The device watcher's callbacks (main thread) and drives (the watcher's thread writes them
  // before it reports; the main thread reads them in the report's handler).
  ostools::OleVariant pullIn, pullOut;
  std::mutex driveLock;
  std::wstring drive;          // without trailing delimiter; "" while no device is known
  std::wstring previousDrive;  // the drive pulled out last
  // The device watcher once started (main thread): the page object cancels it when it goes,
  // whether or not the global list still names it.
  workers::ComRef<workers::IBackgroundWorker> watcher;
};

// The name the watcher runs under in the global worker list.
inline constexpr wchar_t kWatcherName[] = L"onpullinout";

// Text conversions at the library's boundary (the system's single-byte code page).
std::string ToLibrary(const std::wstring& text);
std::wstring FromLibrary(const std::string& text);

// Appends the value to a JSON-ready list only once.
void AddOnce(std::vector<std::wstring>& list, const std::wstring& id);
void RemoveFrom(std::vector<std::wstring>& list, const std::wstring& id);

}  // namespace nimbrel::bridges
