#pragma once
// The stand-in engine's process-wide state: settings, the application's hooks, registries, the
// UI task queue and the I/O, network and render threads.
//
// Threads: "UI" is the thread that called Initialize; browser-side callbacks are queued with
// PostUi and delivered by DoMessageLoopWork on it. The I/O thread runs scheme handler
// factories, resource handlers and URL-request work; network fetches block on their own
// threads; the render side runs page scripts on the render thread. The UI thread never waits
// for another engine thread.
#include <windows.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CefApp.h"
#include "engine/CefCookie.h"
#include "pageload/TaskThread.h"

namespace standin {

class BrowserImpl;
class CommandLineImpl;
class RenderChannel;
class RenderSide;

struct Extension {
  std::wstring name;
  std::wstring code;
  CefRefPtr<CefV8Handler> handler;
};

struct CustomScheme {
  std::wstring name;
  bool standard, local, displayIsolated;
};

struct SchemeFactory {
  std::wstring scheme, domain;
  CefRefPtr<CefSchemeHandlerFactory> factory;
};

// What the test-control interface reads back.
struct Records {
  std::vector<std::wstring> loadedUrls;
  std::vector<std::wstring> executedScripts;
  std::vector<std::wstring> pluginDirs;
  std::wstring cookiePath;
  bool cookiePersistSession = false;
  int cookieFlushes = 0;
  std::vector<std::wstring> fileDialogs;       // "mode|title|default name|types"
  std::vector<std::wstring> fileDialogAnswer;  // paths the next file dialogs answer
  std::vector<std::wstring> lastMenuLabels;
  std::vector<std::wstring> downloads;  // "url|path" of finished downloads
  int prints = 0;
  int shutdowns = 0;              // completed CefShutdown calls of an initialised engine
  std::wstring shutdownNoteFile;  // made at each shutdown when set
};

class Engine {
 public:
  static Engine& Get();

  int ExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> app);
  bool Initialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> app);
  // Thread: UI. Runs the queued browser-side callbacks; a nested call does nothing.
  void DoMessageLoopWork();
  void Shutdown();
  bool Initialized() const { return initialized_; }
  // Any thread: true once Shutdown has begun (waits for the UI thread then give up).
  bool Stopping() const { return stopping_; }

  // Any thread.
  void PostUi(std::function<void()> task);
  bool PostIo(std::function<void()> task) { return io_.Post(std::move(task)); }
  bool PostRender(std::function<void()> task) { return render_.Post(std::move(task)); }
  bool PostRenderDelayed(std::function<void()> task, int ms) {
    return render_.PostDelayed(std::move(task), ms);
  }
  // A network thread for one blocking fetch.
  bool PostNetwork(std::function<void()> task);
  bool OnUi() const { return GetCurrentThreadId() == uiThreadId_; }
  bool OnIo() const { return io_.IsCurrent(); }
  bool OnRender() const { return render_.IsCurrent(); }

  const CefSettings& Settings() const { return settings_; }
  CefRefPtr<CefApp> App() const { return app_; }
  CefRefPtr<CefCommandLine> CommandLine() const;
  RenderSide& Render() { return *renderSide_; }
  RenderChannel& Channel() { return *channel_; }
  // The render thread of this process (the browser process in single-process mode, or a
  // render sub-process).
  void StartRenderThread();
  void StopRenderThread();

  bool RegisterSchemeHandlerFactory(const std::wstring& scheme, const std::wstring& domain,
                                    CefRefPtr<CefSchemeHandlerFactory> factory);
  // Thread: I/O. The factory for a URL's scheme and host (a factory with an empty domain
  // serves every host).
  CefRefPtr<CefSchemeHandlerFactory> FindFactory(const std::wstring& scheme,
                                                 const std::wstring& host);
  std::vector<SchemeFactory> Factories();
  void AddCustomScheme(CustomScheme s);
  std::vector<CustomScheme> CustomSchemes();
  // Thread: render, while the render side initialises.
  bool RegisterExtension(Extension e);
  std::vector<Extension> Extensions();

  void AddBrowser(CefRefPtr<BrowserImpl> b);
  void RemoveBrowser(int id);
  CefRefPtr<BrowserImpl> FindBrowser(int id);
  std::vector<CefRefPtr<BrowserImpl>> Browsers();
  int NextBrowserId() { return ++lastBrowserId_; }
  int64 NextFrameId() { return ++lastFrameId_; }

  // Records for the test-control interface.
  template <class F>
  auto WithRecords(F f) {
    std::lock_guard lock(m_);
    return f(records_);
  }
  CefRefPtr<CefCookieManager> CookieManager();

 private:
  Engine();
  ~Engine();
  void RunCommandLineHooks(const std::wstring& processType);
  // What needs the browsers' complete type (EngineParts.cpp): closes every browser now; empties
  // the registry with m_ held.
  void DestroyBrowsers();
  void DropBrowsersLocked();
  // The wake-up window of the UI thread: browser-side work that arrives from another thread
  // posts it a message, and the work runs at the thread's next message dispatch (as the real
  // engine's UI message pump does), not only at the application's next loop-work call.
  void CreateWakeWindow();
  void DestroyWakeWindow();
  static LRESULT CALLBACK WakeWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

  mutable std::mutex m_;
  bool initialized_ = false;
  std::atomic<bool> stopping_{false};
  DWORD uiThreadId_ = 0;
  CefSettings settings_;
  CefRefPtr<CefApp> app_;
  CefRefPtr<CommandLineImpl> commandLine_;
  std::deque<std::function<void()>> uiTasks_;
  bool inLoopWork_ = false;
  HWND wakeWindow_ = nullptr;
  std::atomic<bool> wakePending_{false};
  pageload::TaskThread io_;
  pageload::TaskThread render_;
  std::array<pageload::TaskThread, 4> network_;
  std::atomic<unsigned> nextNetwork_{0};
  std::unique_ptr<RenderSide> renderSide_;
  std::unique_ptr<RenderChannel> channel_;
  std::vector<SchemeFactory> factories_;
  std::vector<CustomScheme> schemes_;
  std::vector<Extension> extensions_;
  std::map<int, CefRefPtr<BrowserImpl>> browsers_;
  std::atomic<int> lastBrowserId_{0};
  std::atomic<int64> lastFrameId_{0};
  Records records_;
  CefRefPtr<CefCookieManager> cookies_;
};

}  // namespace standin
