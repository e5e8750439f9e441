// The process-wide worker factory: its worker list, its message window with hooks, and the window
// creator through which other threads get hidden windows made on the main thread.
#include <atomic>
#include <mutex>
#include <vector>

#include "BackgroundWorker.h"
#include "HiddenWindow.h"
#include "Text/Utf.h"
#include "Win/ComObject.h"
#include "WorkerList.h"
#include "workers/TraceLog.h"

namespace nimbrel::workers {
namespace {

// Makes and destroys hidden windows for other threads (a sent message runs on the main thread).
// Only this unit sends to its window: a message-only window does.
class WindowCreator final : HiddenWindowHandler {
 public:
  WindowCreator() : window_(CreateMessageOnlyWindow(this)) {}
  ~WindowCreator() { DestroyHiddenWindow(window_); }
  HWND Handle() const { return window_; }

 private:
  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == kWmCreateWindow) {
      handled = true;
      auto* handler = reinterpret_cast<HiddenWindowHandler*>(wParam);
      return LRESULT(lParam ? CreateMessageOnlyWindow(handler) : CreateHiddenWindow(handler));
    }
    if (message == kWmDestroyWindow) {
      handled = true;
      DestroyHiddenWindow(reinterpret_cast<HWND>(wParam));
    }
    return 0;
  }
  HWND window_;
};

struct MessageHook {
  MessageHookProc proc;
  UINT_PTR value;
};

class TWorkerFactory final : public win::ComObject<IWorkerFactory>, HiddenWindowHandler {
 public:
  ComRef<IBackgroundWorkerList> WorkerList() override {
    std::lock_guard lock(mutex_);
    if (!list_) list_ = win::MakeComObject<TBackgroundWorkerList>();
    return list_;
  }
  HWND Handle() override { return Window(); }
  MessageProc OnMessage() override { return onMessage_; }
  void SetOnMessage(MessageProc value) override {
    onMessage_ = value;
    Window();
  }

  ComRef<IBackgroundWorker> NewWorker(const std::wstring& name, const std::wstring& nameSpace,
                                      WorkerHandler onWork) override {
    ComRef<IBackgroundWorker> worker = win::MakeComObject<TBackgroundWorker>();
    worker->SetName(name);
    worker->SetNamespace(nameSpace);
    worker->SetOnWork(std::move(onWork));
    return worker;
  }
  ComRef<IBackgroundWorker> NewWorkerProc(WorkerHandler onWorkProc, const std::wstring& name,
                                          const std::wstring& nameSpace) override {
    ComRef<IBackgroundWorker> worker = NewWorker(name, nameSpace, nullptr);
    worker->SetOnWorkProc(std::move(onWorkProc));
    return worker;
  }
  ComRef<IBackgroundWorkerList> NewWorkerList() override {
    return win::MakeComObject<TBackgroundWorkerList>();
  }

  void RunWorker(IBackgroundWorker* worker) override {
    if (!worker) return;
    StopIfBusy(worker);
    worker->Execute();
  }
  void RunWorkerWith(IBackgroundWorker* worker, WorkerHandler onWork) override {
    if (!worker || !onWork) return;
    StopIfBusy(worker);
    worker->ExecuteWith(std::move(onWork));
  }
  void RunWorkerProc(IBackgroundWorker* worker, WorkerHandler onWorkProc) override {
    if (!worker || !onWorkProc) return;
    StopIfBusy(worker);
    worker->ExecuteWithProc(std::move(onWorkProc));
  }
  void CancelWorker(IBackgroundWorker* worker) override {
    try {
      if (worker) StopIfBusy(worker);
    } catch (const std::exception& e) {
      TraceError(L"[TWorkerFactory.CancelWorker]" + text::Utf8ToWide(e.what()));
    }
  }
  void FreeWorker(ComRef<IBackgroundWorker>& worker) override {
    try {
      CancelWorker(worker.Get());
      worker.Reset();
    } catch (const std::exception& e) {
      TraceError(L"[TWorkerFactory.FreeWorker]" + text::Utf8ToWide(e.what()));
    }
  }

  void ClearMessageHooks() override {
    std::lock_guard lock(mutex_);
    hooks_.clear();
  }
  int AddMessageHook(MessageHookProc proc, UINT_PTR value) override {
    Window();  // from now on broadcasts (a device that comes or goes) reach the hooks
    std::lock_guard lock(mutex_);
    hooks_.push_back({proc, value});
    return int(hooks_.size()) - 1;
  }
  void RemoveMessageHook(MessageHookProc proc) override {
    std::lock_guard lock(mutex_);
    for (auto it = hooks_.begin(); it != hooks_.end(); ++it) {
      if (it->proc == proc) {
        hooks_.erase(it);
        return;
      }
    }
  }
  void DeleteMessageHook(int index) override {
    std::lock_guard lock(mutex_);
    if (index >= 0 && size_t(index) < hooks_.size()) hooks_.erase(hooks_.begin() + index);
  }
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return ::SendMessageW(Window(), message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    return ::PostMessageW(Window(), message, wParam, lParam);
  }

  // Cancels every worker of the list (no wait) and empties it; destroys the message window.
  void Close() {
    ComRef<IBackgroundWorkerList> list;
    {
      std::lock_guard lock(mutex_);
      list = std::move(list_);
    }
    if (list) {
      list->CancelAll(L"", false);
      list->Clear(L"");
    }
    list.Reset();
    DestroyHiddenWindow(window_.exchange(nullptr));
    ClearMessageHooks();
  }

 private:
  // The message window, a hidden top-level window so that broadcasts reach it, made on the main
  // thread at its first use rather than with the factory: the plug-in makes the factory when it
  // loads, on the way to the first page, and such a window costs more than the rest of that.
  // Any thread. No lock is held while the window is made: made for another thread, it is made
  // by a message that the main thread handles, and the main thread may be asking for it too.
  HWND Window() {
    if (HWND window = window_.load()) return window;
    HWND made = CreateMainThreadWindow(this, false);
    HWND expected = nullptr;
    if (window_.compare_exchange_strong(expected, made)) return made;
    DestroyMainThreadWindow(made);  // another thread made it first
    return expected;
  }

  ~TWorkerFactory() override { Close(); }

  static void StopIfBusy(IBackgroundWorker* worker) {
    if (worker->IsBusy()) {
      worker->Cancel();
      worker->WaitFor();
    }
  }

  LRESULT HandleMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    TMessage msg{message, wParam, lParam, 0};
    std::vector<MessageHook> hooks;
    {
      std::lock_guard lock(mutex_);
      hooks = hooks_;
    }
    for (size_t i = hooks.size(); i-- > 0 && !handled;) hooks[i].proc(hooks[i].value, msg, handled);
    const MessageProc onMessage = onMessage_;
    if (!handled && onMessage) onMessage(msg, handled);
    return msg.Result;
  }

  std::mutex mutex_;
  std::atomic<HWND> window_{nullptr};
  ComRef<IBackgroundWorkerList> list_;
  std::vector<MessageHook> hooks_;
  std::atomic<MessageProc> onMessage_{nullptr};
};

std::mutex gMutex;
ComRef<TWorkerFactory> gFactory;
std::unique_ptr<WindowCreator> gCreator;
std::atomic<DWORD> gMainThread{0};

}  // namespace

DWORD MainThreadId() { return gMainThread; }

HWND CreateMainThreadWindow(HiddenWindowHandler* handler, bool messageOnly) {
  const DWORD main = gMainThread;
  if (main == 0 || main == ::GetCurrentThreadId())
    return messageOnly ? CreateMessageOnlyWindow(handler) : CreateHiddenWindow(handler);
  HWND creator = gCreator ? gCreator->Handle() : nullptr;
  if (!creator) return nullptr;
  return reinterpret_cast<HWND>(
      ::SendMessageW(creator, kWmCreateWindow, reinterpret_cast<WPARAM>(handler), messageOnly));
}

void DestroyMainThreadWindow(HWND window) {
  if (!window) return;
  if (::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId()) {
    DestroyHiddenWindow(window);
    return;
  }
  if (HWND creator = gCreator ? gCreator->Handle() : nullptr) {
    ::SendMessageW(creator, kWmDestroyWindow, reinterpret_cast<WPARAM>(window), 0);
  }
}

IWorkerFactory* GlobalWorkerFactory() {
  std::lock_guard lock(gMutex);
  if (!gFactory) {
    gMainThread = ::GetCurrentThreadId();
    gCreator = std::make_unique<WindowCreator>();
    gFactory = win::MakeComObject<TWorkerFactory>();
    gFactory->WorkerList();
  }
  return gFactory.Get();
}

ComRef<IBackgroundWorkerList> GlobalWorkerList() { return GlobalWorkerFactory()->WorkerList(); }

ComRef<IBackgroundWorkerList> ExistingGlobalWorkerList() {
  ComRef<TWorkerFactory> factory;
  {
    std::lock_guard lock(gMutex);
    factory = gFactory;
  }
  return factory ? factory->WorkerList() : nullptr;
}

void ReleaseGlobalWorkerFactory(bool underLoaderLock) {
  ShutDownBusyWorkers(underLoaderLock);
  ComRef<TWorkerFactory> factory;
  {
    std::lock_guard lock(gMutex);
    factory = std::move(gFactory);
  }
  if (factory) factory->Close();
  factory.Reset();
  std::lock_guard lock(gMutex);
  gCreator.reset();
  gMainThread = 0;
}

}  // namespace nimbrel::workers
