#pragma once
// TNativePlugin: one loaded plug-in module, its entry points, the number of requests running in
// it and its session. Modules are loaded and unloaded on the main thread.
#include <windows.h>

#include <mutex>
#include <string>

#include "native/WebStringMap.h"

namespace native {

class TNativePlugin {
 public:
  TNativePlugin() = default;
  // Unloads the module on the main thread when LoadPlugin loaded it (not the framework library
  // or the host program); the handle is forgotten in every case.
  ~TNativePlugin();
  TNativePlugin(const TNativePlugin&) = delete;
  TNativePlugin& operator=(const TNativePlugin&) = delete;

  // Loads the module on the main thread: the framework library's own file and the host
  // program's file use their loaded modules; any other file is loaded with LoadLibraryW. Looks
  // up the entry points. False (LastError set) when there is no handle. Any thread.
  bool LoadPlugin(const std::wstring& path);

  HMODULE Handle() const { return FHandle; }
  TNativeLoadResource LoadResource() const { return FLoadResource; }
  TNativeResourceRequire ResourceRequire() const { return FResourceRequire; }
  const std::wstring& Path() const { return FPath; }
  const std::wstring& LastError() const { return FLastError; }
  // The plug-in's session, made on first use.
  ComPtr<TWebSession> Session();

  // Requests running in the module; changed under the module table's lock.
  int FRefCount = 0;

 private:
  void Unload();

  std::wstring FLastError;
  std::wstring FPath;
  HMODULE FHandle = nullptr;
  bool owned_ = false;  // loaded by LoadPlugin, so freed by it
  TNativeLoadResource FLoadResource = nullptr;
  TNativeResourceRequire FResourceRequire = nullptr;
  std::mutex sessionLock_;
  ComPtr<TWebSession> FSession;
};

}  // namespace native
