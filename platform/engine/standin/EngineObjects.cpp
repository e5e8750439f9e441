// The engine's object factory and URL requests.
#include <atomic>

#include "BrowserImpl.h"
#include "CommandLineImpl.h"
#include "Engine.h"
#include "EngineObjects.h"
#include "V8Impl.h"
#include "engine/CefEngineAbi.h"

namespace standin {
namespace {

// Work of a CefURLRequest; client calls arrive on the creating thread (UI, I/O or render;
// any other thread gets them on the I/O thread).
class URLRequestImpl : public CefURLRequest {
 public:
  // Notes the creating thread now, because the load finishes on another one. A request made on a
  // network thread, for example, matches neither test and gets TID_IO.
  URLRequestImpl(CefRefPtr<CefRequest> request, CefRefPtr<CefURLRequestClient> client)
      : request_(request), client_(client) {
    Engine& e = Engine::Get();
    thread_ = e.OnUi() ? TID_UI : e.OnRender() ? TID_RENDERER : TID_IO;
  }
  void Start() {
    // Captured by the callbacks, this reference keeps the request alive until it completes, even
    // if the caller drops its own. It is taken here and not in the constructor, where no reference
    // exists yet.
    CefRefPtr<URLRequestImpl> self(this);
    job_ = StartLoad(nullptr, nullptr, request_, [self](pageload::LoadResult&& r) {
      // std::function needs a copyable callable, so the result moves into a shared pointer, and
      // copying the task does not copy the body.
      auto result = std::make_shared<pageload::LoadResult>(std::move(r));
      OnThread(self->thread_, [self, result] { self->Complete(*result); });
    });
  }
  CefRefPtr<CefRequest> GetRequest() override { return request_; }
  CefRefPtr<CefURLRequestClient> GetClient() override { return client_; }
  Status GetRequestStatus() override { return status_; }
  ErrorCode GetRequestError() override { return error_; }
  CefRefPtr<CefResponse> GetResponse() override { return response_; }
  // Does not touch status_ itself; the state changes in Complete, where ERR_ABORTED becomes
  // UR_CANCELED.
  void Cancel() override { CancelLoad(job_); }

 private:
  static void OnThread(CefThreadId tid, std::function<void()> f) {
    Engine& e = Engine::Get();
    if (tid == TID_UI)
      e.PostUi(std::move(f));
    else if (tid == TID_RENDERER)
      e.PostRender(std::move(f));
    else
      e.PostIo(std::move(f));
  }
  // Runs on the thread chosen at construction. Response, error and status are all set before the
  // first client call, so a client that queries the request from a callback sees final values.
  void Complete(const pageload::LoadResult& r) {
    // A load that ended without a response gets an empty one, so GetResponse is not null after
    // completion.
    response_ = r.response ? r.response : CefResponse::Create();
    error_ = cef_errorcode_t(r.error);
    status_ = r.error == ERR_NONE ? UR_SUCCESS : r.error == ERR_ABORTED ? UR_CANCELED : UR_FAILED;
    if (!client_) return;
    uint64_t total = r.body.size();
    if (r.error == ERR_NONE) {
      // The flag suppresses progress calls as well as data.
      if (!(request_->GetFlags() & UR_FLAG_NO_DOWNLOAD_DATA)) {
        // The body is already complete and is handed out in slices: 70000 bytes give 32768, 32768
        // and 4464, with progress at 32768, 65536 and 70000. An empty body gives neither call.
        for (size_t pos = 0; pos < r.body.size(); pos += 32768) {
          size_t n = std::min<size_t>(32768, r.body.size() - pos);
          client_->OnDownloadProgress(this, pos + n, total);
          client_->OnDownloadData(this, r.body.data() + pos, n);
        }
      }
    }
    // Reached for success, failure and cancellation alike, and always the last call, so the client
    // can release its resources here.
    client_->OnRequestComplete(this);
  }

  CefRefPtr<CefRequest> request_;
  CefRefPtr<CefURLRequestClient> client_;
  CefThreadId thread_;
  LoadJobPtr job_;
  // Atomic because a client may poll it from another thread while Complete runs; it stays pending
  // until then.
  std::atomic<Status> status_{UR_IO_PENDING};
  std::atomic<ErrorCode> error_{ERR_NONE};
  CefRefPtr<CefResponse> response_;
  IMPLEMENT_REFCOUNTING(URLRequestImpl)
};

// Keeps no state: every call goes to Engine, to the V8 helpers or to a new object, so one shared
// instance is enough.
class Objects : public CefEngineObjects {
 public:
  bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                     const CefString& url, const CefBrowserSettings& settings) override {
    // The browser is made before this returns, just as in CreateBrowserSync; the two differ only
    // in what they hand back.
    return CreateBrowserNow(windowInfo, client, url, settings, false) != nullptr;
  }
  CefRefPtr<CefBrowser> CreateBrowserSync(const CefWindowInfo& windowInfo,
                                          CefRefPtr<CefClient> client, const CefString& url,
                                          const CefBrowserSettings& settings) override {
    return CreateBrowserNow(windowInfo, client, url, settings, false).get();
  }
  CefRefPtr<CefCookieManager> GetGlobalCookieManager() override {
    return Engine::Get().CookieManager();
  }
  CefRefPtr<CefURLRequest> CreateURLRequest(CefRefPtr<CefRequest> request,
                                            CefRefPtr<CefURLRequestClient> client) override {
    if (!request || !Engine::Get().Initialized()) return nullptr;
    // Started through the one reference that is returned: a second, temporary reference
    // released here would only add a count that falls back at once.
    auto* impl = new URLRequestImpl(request, client);
    // Must hold the object before Start, whose own reference could otherwise be the last one and
    // delete it.
    CefRefPtr<CefURLRequest> r = impl;
    impl->Start();
    return r;
  }
  CefRefPtr<CefV8Context> GetCurrentContext() override { return CurrentContext().get(); }
  CefRefPtr<CefV8Context> GetEnteredContext() override { return CurrentContext().get(); }
  bool InContext() override { return CurrentContext() != nullptr; }
  CefRefPtr<CefV8Value> CreateV8Undefined() override { return NewPrimitiveUndefined(); }
  CefRefPtr<CefV8Value> CreateV8Null() override { return NewPrimitiveNull(); }
  CefRefPtr<CefV8Value> CreateV8Bool(bool value) override { return NewBool(value); }
  // Signed, unsigned and double values all go through NewNumber, as script has a single number
  // type for them.
  CefRefPtr<CefV8Value> CreateV8Int(int32 value) override { return NewNumber(value); }
  CefRefPtr<CefV8Value> CreateV8UInt(uint32 value) override { return NewNumber(value); }
  CefRefPtr<CefV8Value> CreateV8Double(double value) override { return NewNumber(value); }
  CefRefPtr<CefV8Value> CreateV8Date(const CefTime& date) override { return NewDate(date); }
  CefRefPtr<CefV8Value> CreateV8String(const CefString& value) override { return NewString(value); }
  CefRefPtr<CefV8Value> CreateV8Object() override { return NewObject(); }
  CefRefPtr<CefV8Value> CreateV8Array(int length) override { return NewArray(length); }
  CefRefPtr<CefV8Value> CreateV8Function(const CefString& name,
                                         CefRefPtr<CefV8Handler> handler) override {
    return NewFunction(name, handler);
  }
  bool PostTask(CefThreadId threadId, CefRefPtr<CefTask> task) override {
    if (!task || !Engine::Get().Initialized()) return false;
    // The captured reference keeps the task alive until it has run or its queue drops it.
    auto run = [task] { task->Execute(); };
    switch (threadId) {
      // PostUi reports no result, so this is true once the task is queued, whereas the other cases
      // pass on what the thread's queue answered.
      case TID_UI: Engine::Get().PostUi(run); return true;
      case TID_IO: return Engine::Get().PostIo(run);
      case TID_RENDERER: return Engine::Get().PostRender(run);
      // Any other thread id goes to the network threads in turn, so tasks posted to the same id
      // may run at the same time and in any order.
      default: return Engine::Get().PostNetwork(run);
    }
  }
  bool CurrentlyOn(CefThreadId threadId) override {
    switch (threadId) {
      case TID_UI: return Engine::Get().OnUi();
      case TID_IO: return Engine::Get().OnIo();
      case TID_RENDERER: return Engine::Get().OnRender();
      // Those network threads are not told apart, so a task posted to another id gets false when
      // it asks about that id.
      default: return false;
    }
  }
  // Starts empty and writable, unlike the global command line, which is read-only once the hooks
  // have run.
  CefRefPtr<CefCommandLine> CreateCommandLine() override { return new CommandLineImpl; }
  CefRefPtr<CefCommandLine> GetGlobalCommandLine() override { return Engine::Get().CommandLine(); }
};

}  // namespace

CefEngineObjects* EngineObjects() {
  // Built on the first call and shared by all callers, who must not delete it.
  static Objects objects;
  return &objects;
}

}  // namespace standin
