/*
 * Starts, feeds and stops the engine's threads, and keeps the state they share under one mutex.
 * Initialize makes the calling thread the UI thread, runs the application's hooks, starts the I/O
 * and network threads, then picks a render sub-process or a render thread in this process. UI work
 * goes through PostUi into a queue, which a message to a hidden window or a direct
 * DoMessageLoopWork call drains. Shutdown drops queued UI work, stops the other threads, and then
 * lets go of factories, extensions and browsers. A sub-process enters through ExecuteProcess
 * instead.
 */
#include "Engine.h"

#include "CommandLineImpl.h"
#include "PipeLink.h"
#include "RenderChannel.h"
#include "Text/Utf.h"
#include "Win/AtomicFile.h"
#include "Win/BoundaryGuard.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/WindowClasses.h"
#include "pageload/UrlText.h"

namespace standin {
namespace {

constexpr wchar_t kWakeClass[] = L"CorvaneEngineWake";
constexpr UINT kWakeMessage = WM_APP + 0x57;

class SchemeRegistrarImpl : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, bool is_standard, bool is_local,
                       bool is_display_isolated) override {
    if (scheme_name.empty()) return false;
    // The colon makes the bare name look like the start of a URL for UrlScheme.
    // RegisterSchemeHandlerFactory does the same, so both registries hold names in one form.
    Engine::Get().AddCustomScheme({pageload::UrlScheme(scheme_name.ToWString() + L":"), is_standard,
                                   is_local, is_display_isolated});
    return true;
  }
  IMPLEMENT_REFCOUNTING(SchemeRegistrarImpl)
};

// Records where cookies go; the stand-in keeps no cookies of its own.
class CookieManagerImpl : public CefCookieManager {
 public:
  bool SetStoragePath(const CefString& path, bool persist_session_cookies) override {
    Engine::Get().WithRecords([&](Records& r) {
      r.cookiePath = path.ToWString();
      r.cookiePersistSession = persist_session_cookies;
    });
    return true;
  }
  bool FlushStore(CefRefPtr<CefCompletionHandler> callback) override {
    Engine::Get().WithRecords([](Records& r) { ++r.cookieFlushes; });
    // Posted rather than called here, so the callback runs on the I/O thread and not inside the
    // caller's FlushStore.
    if (callback) Engine::Get().PostIo([callback] { callback->OnComplete(); });
    return true;
  }
  bool DeleteCookies(const CefString&, const CefString&) override { return true; }
  IMPLEMENT_REFCOUNTING(CookieManagerImpl)
};

}  // namespace

Engine& Engine::Get() {
  static Engine engine;
  return engine;
}

CefRefPtr<CefCommandLine> Engine::CommandLine() const { return commandLine_; }

int Engine::ExecuteProcess(const CefMainArgs&, CefRefPtr<CefApp> app) {
  CefRefPtr<CommandLineImpl> cl = new CommandLineImpl;
  cl->InitFromString(GetCommandLineW());
  std::wstring type = cl->GetSwitchValue(L"type").ToWString();
  // Only sub-processes carry a "type" switch, so nothing has been started or stored at this point
  // for the browser process.
  if (type.empty()) return -1;  // the browser process: the caller goes on to Initialize
  app_ = app;
  RunCommandLineHooks(type);
  auto link = LinkFromCommandLine(cl->GetSwitchValue(L"engine-pipe").ToWString());
  if (type != L"renderer" || !link) return 0;  // no work for other sub-process kinds here
  int code = RunRenderSubProcess(*link);
  app_ = nullptr;
  return code;
}

// Needs commandLine_ to be set. The order matters: the application's hook can add switches only
// before SetReadOnly, as later additions are ignored. The browser process passes an empty type.
void Engine::RunCommandLineHooks(const std::wstring& processType) {
  commandLine_->InitFromString(GetCommandLineW());
  if (app_) {
    app_->OnBeforeCommandLineProcessing(processType, commandLine_.get());
    app_->OnRegisterCustomSchemes(new SchemeRegistrarImpl);
  }
  commandLine_->SetReadOnly();
}

bool Engine::Initialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> app) {
  if (initialized_) return false;
  settings_ = settings;
  app_ = app;
  // Set before any work is queued, since OnUi compares against it and DoMessageLoopWork refuses to
  // run on another thread.
  uiThreadId_ = GetCurrentThreadId();
  CreateWakeWindow();
  // A new object for each start, because the hooks leave the previous one read-only.
  commandLine_ = new CommandLineImpl;
  RunCommandLineHooks(L"");
  cookies_ = new CookieManagerImpl;
  io_.Start();
  for (auto& t : network_) t.Start();
  // The render side runs in the sub-process program when the settings name one that exists.
  std::unique_ptr<PipeLink> link;
  win::UniqueHandle process;
  std::wstring program = settings.browser_subprocess_path.ToWString();
  if (!settings.single_process && !program.empty() && win::FileExists(program))
    link = StartRenderProcess(program, process);
  if (link) {
    channel_ = SubProcessChannel(std::move(link), std::move(process));
  } else {
    // Also the fallback when the sub-process gave no link, so a missing or unstartable program
    // still leaves a working render side.
    channel_ = InProcessChannel();
    StartRenderThread();
  }
  initialized_ = true;
  stopping_ = false;
  if (app_) {
    // Queued after initialized_ is set, so the application gets this call from a later loop pass
    // and not from within Initialize.
    if (auto h = app_->GetBrowserProcessHandler()) PostUi([h] { h->OnContextInitialized(); });
  }
  return true;
}

void Engine::PostUi(std::function<void()> task) {
  HWND wake;
  {
    std::lock_guard lock(m_);
    uiTasks_.push_back(std::move(task));
    wake = wakeWindow_;
  }
  // One wake-up message at a time: it runs everything queued until it is dispatched.
  if (wake && !wakePending_.exchange(true)) PostMessageW(wake, kWakeMessage, 0, 0);
}

void Engine::CreateWakeWindow() {
  HWND w = win::CreateHiddenWindow(kWakeClass, &Engine::WakeWndProc, 0, HWND_MESSAGE, nullptr);
  std::lock_guard lock(m_);
  wakeWindow_ = w;
  wakePending_ = false;
}

void Engine::DestroyWakeWindow() {
  HWND w;
  {
    std::lock_guard lock(m_);
    // Cleared under the lock before the window goes, so a concurrent PostUi that reads it
    // afterwards finds null and posts no message.
    w = std::exchange(wakeWindow_, nullptr);
  }
  if (w) DestroyWindow(w);
}

LRESULT CALLBACK Engine::WakeWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return win::Guarded("engine wake window", LRESULT{0}, [&]() -> LRESULT {
    if (msg != kWakeMessage) return DefWindowProcW(hwnd, msg, wp, lp);
    Engine& e = Get();
    // Reset before the batch runs: a task that posts another then gets a new message. Reset
    // afterwards, that second task could find the flag still set and wait without a wake-up.
    e.wakePending_ = false;
    e.DoMessageLoopWork();  // every task is guarded too
    return 0;
  });
}

bool Engine::PostNetwork(std::function<void()> task) {
  // Deals tasks out in turn: with four threads, counts 0 to 5 go to threads 0, 1, 2, 3, 0, 1. Two
  // tasks posted in a row therefore have no fixed order between them.
  return network_[nextNetwork_++ % network_.size()].Post(std::move(task));
}

void Engine::DoMessageLoopWork() {
  if (!initialized_ || !OnUi() || inLoopWork_) return;
  inLoopWork_ = true;
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(m_);
    // Takes the whole queue at once, so tasks run without the lock and may call PostUi. What they
    // post waits for the next pass, which keeps one pass finite.
    batch.swap(uiTasks_);
  }
  for (auto& t : batch) {
    // A throwing callback is the client's fault: it must not leave this library nor keep the
    // rest of the batch (and every later call, through inLoopWork_) from running.
    win::GuardedVoid("engine UI task", t);
  }
  inLoopWork_ = false;
}

void Engine::Shutdown() {
  if (!initialized_) return;
  // Raised before any thread is stopped, so that code waiting on the UI thread can see it and give
  // up instead of blocking the stops below.
  stopping_ = true;
  DestroyWakeWindow();
  DestroyBrowsers();
  {
    // Dropped tasks release what they hold (a page waiting for a dialog's answer gets cancel).
    std::deque<std::function<void()>> dropped;
    // Declared after dropped, so it is released first; the tasks are then destroyed without the
    // lock, and their destructors may call back into the engine.
    std::lock_guard lock(m_);
    dropped.swap(uiTasks_);
  }
  channel_->Stop();
  StopRenderThread();
  io_.Stop();
  for (auto& t : network_) t.Stop();
  std::wstring note;
  {
    std::lock_guard lock(m_);
    uiTasks_.clear();
    DropBrowsersLocked();
    factories_.clear();
    extensions_.clear();
    app_ = nullptr;
    cookies_ = nullptr;
    initialized_ = false;
    ++records_.shutdowns;
    // Copied out under the lock so that the file is written after it is released.
    note = records_.shutdownNoteFile;
  }
  if (!note.empty()) {
    win::WriteFileAtomic(note, "");
  }
}

bool Engine::RegisterSchemeHandlerFactory(const std::wstring& scheme, const std::wstring& domain,
                                          CefRefPtr<CefSchemeHandlerFactory> factory) {
  std::wstring s = pageload::UrlScheme(scheme + L":");
  if (s.empty()) return false;
  std::wstring d = domain;
  for (auto& c : d) c = text::AsciiLower(c);
  std::lock_guard lock(m_);
  // At most one entry exists per scheme and domain pair: a new factory replaces the old one, and a
  // null factory only removes it.
  for (auto it = factories_.begin(); it != factories_.end(); ++it) {
    if (it->scheme == s && it->domain == d) {
      factories_.erase(it);
      break;
    }
  }
  if (factory) factories_.push_back({s, d, factory});
  return true;
}

CefRefPtr<CefSchemeHandlerFactory> Engine::FindFactory(const std::wstring& scheme,
                                                       const std::wstring& host) {
  std::lock_guard lock(m_);
  CefRefPtr<CefSchemeHandlerFactory> any;
  for (auto& f : factories_) {
    if (f.scheme != scheme) continue;
    if (f.domain == host) return f.factory;
    // Remembered as a fallback while the scan goes on, so an exact host wins wherever it stands in
    // the list. Stored domains are lower case, so the host must be too.
    if (f.domain.empty()) any = f.factory;
  }
  return any;
}

std::vector<SchemeFactory> Engine::Factories() {
  std::lock_guard lock(m_);
  // A copy made under the lock, so the caller can walk it while other threads register factories.
  return factories_;
}

void Engine::AddCustomScheme(CustomScheme s) {
  std::lock_guard lock(m_);
  schemes_.push_back(std::move(s));
}

std::vector<CustomScheme> Engine::CustomSchemes() {
  std::lock_guard lock(m_);
  return schemes_;
}

std::vector<Extension> Engine::Extensions() {
  std::lock_guard lock(m_);
  return extensions_;
}

CefRefPtr<CefCookieManager> Engine::CookieManager() {
  std::lock_guard lock(m_);
  return cookies_;
}

}  // namespace standin
