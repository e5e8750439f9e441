// The render sub-process: browsers and frames as the render side sees them, and its host that
// forwards every request to the browser process over the pipe.
#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "Engine.h"
#include "PipeLink.h"
#include "RenderChannel.h"
#include "RenderSide.h"
#include "Wire.h"
#include "pageload/NetworkFetch.h"

namespace standin {
namespace {

CefRefPtr<CefListValue> Args() { return CefListValue::Create(); }
// Ids are 64 bits wide and a list's integers 32, so they travel as doubles, which are exact up to
// 2^53. An id of 5000000000 would not fit SetInt.
void PutId(CefRefPtr<CefListValue> l, int i, int64 id) { l->SetDouble(i, double(id)); }
int64 GetId(CefRefPtr<CefListValue> l, int i) { return int64(l->GetDouble(i)); }

class RenderBrowser;

// A frame as the render sub-process knows it: identity, name and last URL, with navigation
// forwarded over the pipe. Frame and browser hold references to each other, so Detach must break
// the circle when the browser goes; after that IsValid answers false. The link is held by
// reference and must outlive the frame.
class RenderFrame : public CefFrame {
 public:
  RenderFrame(PipeLink& link, CefRefPtr<RenderBrowser> b, int64 id, int64 parent, std::wstring name)
      : link_(link), browser_(b), id_(id), parent_(parent), name_(std::move(name)) {}
  bool IsValid() override { return Browser() != nullptr; }
  void ViewSource() override {}
  void GetSource(CefRefPtr<CefStringVisitor>) override {}
  void GetText(CefRefPtr<CefStringVisitor>) override {}
  void LoadRequest(CefRefPtr<CefRequest> request) override { LoadURL(request->GetURL()); }
  void LoadURL(const CefString& url) override;
  void LoadString(const CefString&, const CefString&) override {}
  void ExecuteJavaScript(const CefString& code, const CefString& url, int line) override {
    // The reference keeps the frame alive until the task runs. The code is posted even when the
    // caller is already on the render thread, so it does not run inside the caller.
    CefRefPtr<CefFrame> self(this);
    std::wstring c = code.ToWString(), u = url.ToWString();
    Engine::Get().PostRender(
        [self, c, u, line] { Engine::Get().Render().Execute(self, c, u, line); });
  }
  // A parent id of 0 marks the main frame, here as in FrameFor.
  bool IsMain() override { return parent_ == 0; }
  bool IsFocused() override { return IsMain(); }
  CefString GetName() override { return name_; }
  int64 GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override {
    std::lock_guard lock(m_);
    return url_;
  }
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override {
    // Contexts are kept in a map that belongs to the render thread, so a caller on another thread
    // gets null.
    return Engine::Get().OnRender() ? Engine::Get().Render().ContextOf(id_) : nullptr;
  }
  // Called on the reader thread while scripts may ask for the URL on the render thread, hence the
  // lock on both sides.
  void SetUrl(const std::wstring& u) {
    std::lock_guard lock(m_);
    url_ = u;
  }
  CefRefPtr<RenderBrowser> Browser() {
    std::lock_guard lock(m_);
    return browser_;
  }
  void Detach() {
    // Declared before the lock and so destroyed after it: if this was the last reference to the
    // browser, the browser is destroyed with m_ already released.
    CefRefPtr<RenderBrowser> keep;
    std::lock_guard lock(m_);
    keep = std::move(browser_);
  }

 private:
  PipeLink& link_;
  std::mutex m_;
  CefRefPtr<RenderBrowser> browser_;
  const int64 id_, parent_;
  const std::wstring name_;
  std::wstring url_;
  IMPLEMENT_REFCOUNTING(RenderFrame)
};

class RenderBrowser : public CefBrowser {
 public:
  RenderBrowser(PipeLink& link, int id) : link_(link), id_(id) {}
  CefRefPtr<CefBrowserHost> GetHost() override { return nullptr; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  bool CanGoForward() override { return false; }
  void GoForward() override {}
  bool IsLoading() override { return false; }
  void Reload() override {}
  void ReloadIgnoreCache() override {}
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that && that->GetIdentifier() == id_; }
  bool IsPopup() override { return false; }
  bool HasDocument() override { return true; }
  CefRefPtr<CefFrame> GetMainFrame() override { return Frame(mainId_); }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  CefRefPtr<CefFrame> GetFrame(int64 identifier) override { return Frame(identifier); }
  CefRefPtr<CefFrame> GetFrame(const CefString& name) override {
    std::lock_guard lock(m_);
    for (auto& [id, f] : frames_)
      if (f->GetName() == name) return f;
    return nullptr;
  }
  size_t GetFrameCount() override {
    std::lock_guard lock(m_);
    return frames_.size();
  }
  void GetFrameIdentifiers(std::vector<int64>& ids) override {
    std::lock_guard lock(m_);
    for (auto& kv : frames_) ids.push_back(kv.first);
  }
  void GetFrameNames(std::vector<CefString>& names) override {
    std::lock_guard lock(m_);
    for (auto& kv : frames_) names.push_back(kv.second->GetName());
  }
  bool SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    if (target != PID_BROWSER || !message) return false;
    auto a = Args();
    a->SetInt(0, id_);
    a->SetString(1, message->GetName());
    // A copy is sent, so the caller's message keeps its own argument list.
    a->SetList(2, message->GetArgumentList()->Copy());
    return link_.Send(L"msg", a);
  }

  CefRefPtr<RenderFrame> Frame(int64 id) {
    std::lock_guard lock(m_);
    auto it = frames_.find(id);
    return it == frames_.end() ? nullptr : it->second;
  }
  // The frame a document message names, made on first sight.
  CefRefPtr<RenderFrame> FrameFor(int64 id, int64 parent, const std::wstring& name) {
    std::lock_guard lock(m_);
    // The lookup creates an empty entry that the next line fills. An existing frame is returned as
    // it is: a different parent or name in a later message does not change it.
    auto& f = frames_[id];
    if (!f) f = new RenderFrame(link_, this, id, parent, name);
    if (parent == 0) mainId_ = id;
    return f;
  }
  void Detach() {
    // The frames are moved out under the lock and detached outside it, so no frame is released
    // while m_ is held. The caller needs its own reference to the browser, because the frames give
    // theirs up here.
    std::map<int64, CefRefPtr<RenderFrame>> frames;
    {
      std::lock_guard lock(m_);
      frames.swap(frames_);
    }
    for (auto& kv : frames) kv.second->Detach();
  }
  // Makes the main frame known when the browser is announced, so GetMainFrame works before the
  // first document arrives.
  void SetMain(int64 id) { FrameFor(id, 0, L""); }

 private:
  PipeLink& link_;
  const int id_;
  std::mutex m_;
  std::map<int64, CefRefPtr<RenderFrame>> frames_;
  int64 mainId_ = 0;
  IMPLEMENT_REFCOUNTING(RenderBrowser)
};

void RenderFrame::LoadURL(const CefString& url) {
  // The local reference keeps the browser alive through the send, even if Detach runs on another
  // thread after the test.
  auto b = Browser();
  if (!b) return;
  auto a = Args();
  a->SetInt(0, b->GetIdentifier());
  PutId(a, 1, id_);
  a->SetString(2, url);
  link_.Send(L"navigate", a);
}
CefRefPtr<CefFrame> RenderFrame::GetParent() {
  auto b = Browser();
  return b && parent_ ? b->GetFrame(parent_) : nullptr;
}
CefRefPtr<CefBrowser> RenderFrame::GetBrowser() { return Browser().get(); }

// Turns the render side's requests into pipe messages. Calls that need an answer store their
// callback under a token, and the reader thread later finds it again by the token in the reply.
// Both threads use the maps, so these are guarded by m_, and callbacks are called with the lock
// released because they may come back into this object.
class PipeHost : public RenderHost {
 public:
  explicit PipeHost(PipeLink& link) : link_(link) {}

  CefRefPtr<RenderBrowser> Find(int id) {
    std::lock_guard lock(m_);
    auto it = browsers_.find(id);
    return it == browsers_.end() ? nullptr : it->second;
  }
  CefRefPtr<RenderBrowser> Add(int id) {
    std::lock_guard lock(m_);
    auto& b = browsers_[id];
    if (!b) b = new RenderBrowser(link_, id);
    return b;
  }
  // From here on BrowserClosed answers true, even while older tasks for this browser are still
  // queued or running on the render thread. The caller gets the browser back to finish its
  // teardown.
  CefRefPtr<RenderBrowser> Remove(int id) {
    std::lock_guard lock(m_);
    auto it = browsers_.find(id);
    if (it == browsers_.end()) return nullptr;
    auto b = it->second;
    browsers_.erase(it);
    return b;
  }
  void Fetched(CefRefPtr<CefListValue> a) {
    // Taking the callback out of the map means it runs at most once. A reply whose token is gone,
    // for instance because Close has already ended the request, is ignored.
    LoadDone done = Take(fetches_, a->GetInt(0));
    if (!done) return;
    pageload::LoadResult r;
    r.error = a->GetInt(1);
    r.response = CefResponse::Create();
    r.response->SetStatus(a->GetInt(2));
    r.response->SetStatusText(a->GetString(3));
    r.response->SetMimeType(a->GetString(4));
    CefStringMultimap headers;
    auto h = a->GetList(5);
    // Names and values alternate in a flat list: four strings make two headers, an odd one at the
    // end is dropped, and a missing list gives none.
    for (int i = 0; h && i + 1 < int(h->GetSize()); i += 2)
      headers.emplace(h->GetString(i), h->GetString(i + 1));
    r.response->SetHeaderMap(headers);
    auto body = a->GetBinary(6);
    // The buffer gets its full size first, because GetData copies into existing memory; without a
    // body it is left empty.
    r.body.resize(body ? body->GetSize() : 0);
    if (body) body->GetData(r.body.data(), r.body.size(), 0);
    r.url = a->GetString(7).ToWString();
    done(std::move(r));
  }
  void Answered(CefRefPtr<CefListValue> a) {
    auto answer = Take(dialogs_, a->GetInt(0));
    if (answer) answer(a->GetBool(1), a->GetString(2).ToWString());
  }
  // The browser process has gone: every open request ends.
  void Close() {
    // Set before the callbacks run, so a dialog wait that polls Stopping gives up as well. Close
    // can run again after a failed send, and then ends just the requests added since the last
    // time.
    stopping_ = true;
    std::map<int, LoadDone> fetches;
    std::map<int, std::function<void(bool, std::wstring)>> dialogs;
    {
      // The maps are emptied under the lock and the callbacks called after it. A callback that
      // starts a new fetch takes m_ again, which would deadlock on this non-recursive mutex.
      std::lock_guard lock(m_);
      fetches.swap(fetches_);
      dialogs.swap(dialogs_);
    }
    for (auto& [t, done] : fetches) {
      pageload::LoadResult r;
      r.error = ERR_ABORTED;
      done(std::move(r));
    }
    for (auto& [t, answer] : dialogs) answer(false, L"");
  }

  bool BrowserClosed(CefRefPtr<CefBrowser> b) override { return !Find(b->GetIdentifier()); }
  void TitleChanged(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f,
                    const std::wstring& title) override {
    Send(L"title", b, f, {title});
  }
  void DocumentLoaded(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int seq,
                      int status) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, f->GetIdentifier());
    a->SetInt(2, seq);
    a->SetInt(3, status);
    link_.Send(L"loaded", a);
  }
  void LoadChildFrame(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> parent, const std::wstring& name,
                      const std::wstring& url) override {
    Send(L"child", b, parent, {name, url});
  }
  void Fetch(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest> request,
             LoadDone done) override {
    // Fetches and dialogs draw from one counter, so a token is not shared between the two maps.
    // The first token is 1.
    int token = ++lastToken_;
    {
      std::lock_guard lock(m_);
      // Stored before the message is sent, since the reader thread may receive the reply before
      // Send has returned.
      fetches_[token] = std::move(done);
    }
    auto a = Args();
    a->SetInt(0, token);
    a->SetInt(1, b->GetIdentifier());
    PutId(a, 2, f ? f->GetIdentifier() : 0);
    a->SetString(3, request->GetMethod());
    a->SetString(4, request->GetURL());
    CefStringMultimap headers;
    request->GetHeaderMap(headers);
    auto h = Args();
    int i = 0;
    // Written as name, value, name, value, the same flat order in which Fetched reads the response
    // headers.
    for (auto& [k, v] : headers) {
      h->SetString(i++, k);
      h->SetString(i++, v);
    }
    a->SetList(5, h);
    if (auto pd = request->GetPostData()) {
      std::string body = pageload::PostDataBytes(pd);
      a->SetBinary(6, CefBinaryValue::Create(body.data(), body.size()));
    } else {
      // Null says that the request has no post data, which differs from a body of length 0.
      a->SetNull(6);
    }
    a->SetInt(7, request->GetResourceType());
    a->SetString(8, request->GetFirstPartyForCookies());
    // No reply can come for a message that was not sent. Close ends this request with ERR_ABORTED
    // together with the other open ones; without it FetchAndWait would wait forever.
    if (!link_.Send(L"fetch", a)) Close();
  }
  void Dialog(CefRefPtr<CefBrowser> b, const std::wstring& origin, cef_jsdialog_type_t type,
              const std::wstring& message, const std::wstring& def,
              std::function<void(bool, std::wstring)> answer) override {
    int token = ++lastToken_;
    {
      std::lock_guard lock(m_);
      dialogs_[token] = std::move(answer);
    }
    auto a = Args();
    a->SetInt(0, token);
    a->SetInt(1, b->GetIdentifier());
    a->SetString(2, origin);
    a->SetInt(3, type);
    a->SetString(4, message);
    a->SetString(5, def);
    if (!link_.Send(L"dialog", a)) Close();
  }
  void Popup(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, const std::wstring& url,
             const std::wstring& name) override {
    Send(L"popup", b, f, {url, name});
  }
  void Close(CefRefPtr<CefBrowser> b) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    link_.Send(L"close", a);
  }
  void Console(CefRefPtr<CefBrowser> b, const std::wstring& message,
               const std::wstring& source) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    a->SetString(1, message);
    a->SetString(2, source);
    link_.Send(L"console", a);
  }
  void Record(const std::wstring& script) override {
    auto a = Args();
    a->SetString(0, script);
    link_.Send(L"record", a);
  }
  // Written by the thread that runs Close and read by the render thread, so the flag is atomic and
  // needs no lock.
  bool Stopping() override { return stopping_; }

 private:
  // The common layout: browser id at 0, frame id at 1 or 0 for no frame, texts from 2 on. A
  // "child" message thus has the name at 2 and the URL at 3.
  void Send(const wchar_t* name, CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f,
            std::initializer_list<std::wstring> texts) {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, f ? f->GetIdentifier() : 0);
    int i = 2;
    for (auto& t : texts) a->SetString(i++, t);
    link_.Send(name, a);
  }
  template <class Map>
  typename Map::mapped_type Take(Map& map, int token) {
    std::lock_guard lock(m_);
    auto it = map.find(token);
    // An unknown token gives an empty function, which the callers test before calling.
    if (it == map.end()) return {};
    auto v = std::move(it->second);
    map.erase(it);
    return v;
  }

  PipeLink& link_;
  std::mutex m_;
  std::map<int, CefRefPtr<RenderBrowser>> browsers_;
  std::map<int, LoadDone> fetches_;
  std::map<int, std::function<void(bool, std::wstring)>> dialogs_;
  std::atomic<int> lastToken_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace

// The calling thread becomes the pipe's reader, and script work is posted to the render thread.
// The two must stay separate: a render thread waiting in FetchAndWait can only go on when this
// loop reads the reply. The host is set before the render thread starts, because Host() would
// otherwise fall back to the local one.
int RunRenderSubProcess(PipeLink& link) {
  Engine& e = Engine::Get();
  PipeHost host(link);
  e.Render().SetHost(&host);
  e.StartRenderThread();
  std::wstring name;
  CefRefPtr<CefListValue> a;
  while (link.Receive(name, a)) {
    if (name == L"fetched") {
      // Handled right here, as is "answer". Posted to the render thread, the reply would queue
      // behind the very script that is waiting for it.
      host.Fetched(a);
    } else if (name == L"answer") {
      host.Answered(a);
    } else if (name == L"browser+") {
      // Added at once and not in the posted task, so that the next message for this browser
      // already finds it.
      auto b = host.Add(a->GetInt(0));
      b->SetMain(GetId(a, 1));
      e.PostRender([b] { Engine::Get().Render().BrowserCreated(b.get()); });
    } else if (name == L"browser-") {
      if (auto b = host.Remove(a->GetInt(0))) {
        e.PostRender([b] {
          Engine::Get().Render().BrowserDestroyed(b.get());
          // Detached after BrowserDestroyed in the same task, so the handler can still reach the
          // browser's frames during its last callbacks.
          b->Detach();
        });
      }
    } else if (auto b = host.Find(a->GetInt(0))) {
      // The remaining messages carry the browser id at index 0. One for a browser that is already
      // removed matches nothing and is dropped.
      if (name == L"doc") {
        auto f = b->FrameFor(GetId(a, 1), GetId(a, 2), a->GetString(3).ToWString());
        // The values are read out here because the next Receive replaces the list while the task
        // may still be queued.
        std::wstring url = a->GetString(4).ToWString(), html = a->GetString(5).ToWString();
        int seq = a->GetInt(6), status = a->GetInt(7);
        // Takes effect immediately, so GetURL can already name the new document while a script of
        // the old one is still running.
        f->SetUrl(url);
        e.PostRender([b, f, url, html, seq, status] {
          Engine::Get().Render().LoadDocument(b.get(), f.get(), url, html, seq, status);
        });
      } else if (name == L"exec") {
        // Code for a frame that is not known here is ignored.
        if (auto f = b->Frame(GetId(a, 1)))
          f->ExecuteJavaScript(a->GetString(2), a->GetString(3), a->GetInt(4));
      } else if (name == L"msg") {
        CefRefPtr<CefProcessMessage> m = MessageWithArgs(a->GetString(1), a->GetList(2));
        e.PostRender([b, m] { Engine::Get().Render().DeliverMessage(b.get(), m); });
      } else if (name == L"eval") {
        int64 frameId = GetId(a, 1);
        std::wstring code = a->GetString(2).ToWString();
        int token = a->GetInt(3);
        PipeLink* l = &link;
        e.PostRender([l, frameId, code, token] {
          auto out = Args();
          out->SetInt(0, token);
          // EvalToText gives an error text for a frame without a document, so the token is
          // answered in that case too.
          out->SetString(1, Engine::Get().Render().EvalToText(frameId, code));
          l->Send(L"evaled", out);
        });
      }
    }
  }
  // Close comes before the stop because the render thread may be blocked in a synchronous load;
  // ending the open requests lets it run on and finish.
  host.Close();
  e.StopRenderThread();
  // The host is a local of this function, so the render side must not keep a pointer to it after
  // the return.
  e.Render().SetHost(nullptr);
  return 0;
}

}  // namespace standin
