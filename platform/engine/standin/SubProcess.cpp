// The render side in a sub-process: the browser process's channel (and its reader thread) and
// the sub-process's host, browsers and frames, joined by a PipeLink.
#include <atomic>
#include <map>
#include <thread>

#include "engine/values/ValueObjects.h"
#include "BrowserImpl.h"
#include "Engine.h"
#include "PipeLink.h"
#include "RenderChannel.h"
#include "RenderSide.h"
#include "Win/BoundaryGuard.h"
#include "Wire.h"

namespace standin {
namespace {

// ---- argument helpers ----

CefRefPtr<CefListValue> Args() { return CefListValue::Create(); }
// Ids travel as doubles because SetInt holds 32 bits. A double is exact for whole numbers up to
// 2^53, so an id such as 4294967301 comes back unchanged from GetId, and larger ones could be
// rounded.
void PutId(CefRefPtr<CefListValue> l, int i, int64 id) { l->SetDouble(i, double(id)); }
int64 GetId(CefRefPtr<CefListValue> l, int i) { return int64(l->GetDouble(i)); }
std::wstring Text(CefRefPtr<CefListValue> l, int i) { return l->GetString(i).ToWString(); }

// Flattens the headers into name, value, name, value: A=1 and B=2 become a list of four strings.
// HeaderMap reads the same layout, and a repeated name simply takes another pair.
CefRefPtr<CefListValue> HeaderList(const CefStringMultimap& headers) {
  auto l = Args();
  int i = 0;
  for (auto& [k, v] : headers) {
    l->SetString(i++, k);
    l->SetString(i++, v);
  }
  return l;
}
CefStringMultimap HeaderMap(CefRefPtr<CefListValue> l) {
  CefStringMultimap m;
  // A null list gives an empty map, and a last name without a value is ignored: with five entries
  // the loop takes pairs at 0 and 2 and stops at 4.
  for (int i = 0; l && i + 1 < int(l->GetSize()); i += 2)
    m.emplace(l->GetString(i), l->GetString(i + 1));
  return m;
}
// A null binary gives an empty string; the string is sized first because GetData copies into it.
std::string Bytes(CefRefPtr<CefBinaryValue> b) {
  std::string s(b ? b->GetSize() : 0, '\0');
  if (b) b->GetData(s.data(), s.size(), 0);
  return s;
}

// ---- browser process ----

class SubProcessChannelImpl : public RenderChannel {
 public:
  SubProcessChannelImpl(std::unique_ptr<PipeLink> link, win::UniqueHandle process)
      : link_(std::move(link)), process_(std::move(process)) {
    // Started in the body and not in the initialiser list: `reader_` is declared before the mutex
    // and the pending answers, and the thread may use them at once.
    reader_ =
        std::thread([this] { win::GuardedVoid("render sub-process reader", [this] { Read(); }); });
  }
  ~SubProcessChannelImpl() override { Stop(); }

  void BrowserCreated(CefRefPtr<BrowserImpl> b) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, b->GetMainFrame()->GetIdentifier());
    link_->Send(L"browser+", a);
  }
  void BrowserDestroyed(CefRefPtr<BrowserImpl> b) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    link_->Send(L"browser-", a);
  }
  // The sub-process reads arguments by position, so the indexes are part of the protocol: a change
  // here needs the same change at the receiving end.
  void LoadDocument(CefRefPtr<BrowserImpl> b, CefRefPtr<FrameImpl> f, const std::wstring& url,
                    const std::wstring& html, int seq, int status) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, f->GetIdentifier());
    PutId(a, 2, f->ParentId());
    a->SetString(3, f->GetName());
    a->SetString(4, url);
    a->SetString(5, html);
    a->SetInt(6, seq);
    a->SetInt(7, status);
    link_->Send(L"doc", a);
  }
  void Execute(CefRefPtr<BrowserImpl> b, CefRefPtr<FrameImpl> f, const std::wstring& code,
               const std::wstring& url, int line) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, f->GetIdentifier());
    a->SetString(2, code);
    a->SetString(3, url);
    a->SetInt(4, line);
    link_->Send(L"exec", a);
  }
  void Message(CefRefPtr<BrowserImpl> b, CefRefPtr<CefProcessMessage> message) override {
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    a->SetString(1, message->GetName());
    a->SetList(2, message->GetArgumentList());
    link_->Send(L"msg", a);
  }
  // Asks the sub-process to run the code and returns without waiting. The answer is kept under a
  // token, which the "evaled" message brings back to Dispatch.
  void Eval(CefRefPtr<BrowserImpl> b, int64 frameId, const std::wstring& code,
            std::function<void(std::wstring)> answer) override {
    int token = ++lastToken_;
    {
      // Stored before sending, since the reader thread may receive the reply before Send has
      // returned.
      std::lock_guard lock(m_);
      evals_[token] = std::move(answer);
    }
    auto a = Args();
    a->SetInt(0, b->GetIdentifier());
    PutId(a, 1, frameId);
    a->SetString(2, code);
    a->SetInt(3, token);
    link_->Send(L"eval", a);
  }
  // The order matters: closing the output asks the process to end, the wait gives it ten seconds
  // before it is terminated, and the reader is joined before `link_` is reset because it still
  // uses it. A second call finds no link and returns. It must not run on the reader thread, which
  // cannot join itself.
  void Stop() override {
    if (!link_) return;
    link_->CloseOutput();  // the sub-process ends when its input closes
    if (process_ && WaitForSingleObject(process_.get(), 10000) != WAIT_OBJECT_0)
      TerminateProcess(process_.get(), 1);
    if (reader_.joinable()) reader_.join();
    link_.reset();
  }

 private:
  // Thread: the reader. A message that cannot be handled is dropped; nothing may escape the
  // thread's entry point.
  void Read() {
    std::wstring name;
    CefRefPtr<CefListValue> a;
    while (link_->Receive(name, a)) {
      win::GuardedVoid("render sub-process message", [&] { Dispatch(name, a); });
    }
  }

  // Handles one message on the reader thread. "record" and "evaled" concern no browser and are
  // finished first; the others look up the browser, then usually the frame, and are dropped when
  // it is not found.
  void Dispatch(const std::wstring& name, CefRefPtr<CefListValue> a) {
    RenderHost& local = LocalRenderHost();
    if (name == L"record") return local.Record(Text(a, 0));
    if (name == L"evaled") {
      std::function<void(std::wstring)> answer;
      {
        // The answer is moved out and its entry erased under the lock, so a token is answered at
        // most once and an unknown one is ignored. The call itself happens later on the UI thread,
        // without the lock.
        std::lock_guard lock(m_);
        auto it = evals_.find(a->GetInt(0));
        if (it == evals_.end()) return;
        answer = std::move(it->second);
        evals_.erase(it);
      }
      std::wstring text = Text(a, 1);
      Engine::Get().PostUi([answer, text] { answer(text); });
      return;
    }
    // For "title" the browser id is at 0 and the frame at 1; for "fetch" the token is at 0, the
    // browser at 1 and the frame at 2.
    int first = name == L"fetch" || name == L"dialog" ? 1 : 0;  // these start with a token
    CefRefPtr<BrowserImpl> b = Engine::Get().FindBrowser(a->GetInt(first));
    if (!b) return;
    // Gives null for a frame the browser does not have; the branches that need a frame test for
    // that.
    auto frame = [&](int i) -> CefRefPtr<FrameImpl> {
      return static_cast<FrameImpl*>(b->GetFrame(GetId(a, i)).get());
    };
    if (name == L"title") {
      if (auto f = frame(1)) local.TitleChanged(b, f, Text(a, 2));
    } else if (name == L"loaded") {
      if (auto f = frame(1)) local.DocumentLoaded(b, f, a->GetInt(2), a->GetInt(3));
    } else if (name == L"child") {
      if (auto f = frame(1)) local.LoadChildFrame(b, f, Text(a, 2), Text(a, 3));
    } else if (name == L"navigate") {
      if (auto f = frame(1)) f->LoadURL(Text(a, 2));
    } else if (name == L"popup") {
      if (auto f = frame(1)) local.Popup(b, f, Text(a, 2), Text(a, 3));
    } else if (name == L"close") {
      local.Close(b);
    } else if (name == L"console") {
      local.Console(b, Text(a, 1), Text(a, 2));
    } else if (name == L"msg") {
      CefRefPtr<CefProcessMessage> m = MessageWithArgs(a->GetString(1), a->GetList(2));
      Engine::Get().PostUi([b, m] {
        // Tested when the posted task runs, because the browser may close between the post and the
        // delivery.
        if (auto c = b->GetClient(); c && !b->Closed())
          c->OnProcessMessageReceived(b, PID_RENDERER, m);
      });
    } else if (name == L"fetch") {
      int token = a->GetInt(0);
      auto req = CefRequest::Create();
      req->SetMethod(a->GetString(3));
      req->SetURL(a->GetString(4));
      req->SetHeaderMap(HeaderMap(a->GetList(5)));
      // Position 6 holds a binary when the request has a body; with another type there the request
      // gets no post data.
      if (a->GetType(6) == VTYPE_BINARY) {
        std::string body = Bytes(a->GetBinary(6));
        auto e = CefPostDataElement::Create();
        e->SetToBytes(body.size(), body.data());
        auto pd = CefPostData::Create();
        pd->AddElement(e);
        req->SetPostData(pd);
      }
      values::SetResourceType(req, cef_resource_type_t(a->GetInt(7)));
      req->SetFirstPartyForCookies(a->GetString(8));
      std::shared_ptr<PipeLink> link = link_;  // the answer may come after Stop
      // The token ties the reply to its request. Without a response the status is 0 and the texts
      // and headers are empty, but the positions are still filled so the layout stays the same.
      local.Fetch(b, frame(2), req, [link, token](pageload::LoadResult&& r) {
        auto out = Args();
        out->SetInt(0, token);
        out->SetInt(1, r.error);
        out->SetInt(2, r.response ? r.response->GetStatus() : 0);
        out->SetString(3, r.response ? r.response->GetStatusText() : CefString());
        out->SetString(4, r.response ? r.response->GetMimeType() : CefString());
        CefStringMultimap headers;
        if (r.response) r.response->GetHeaderMap(headers);
        out->SetList(5, HeaderList(headers));
        out->SetBinary(6, CefBinaryValue::Create(r.body.data(), r.body.size()));
        out->SetString(7, r.url);
        link->Send(L"fetched", out);
      });
    } else if (name == L"dialog") {
      int token = a->GetInt(0);
      std::shared_ptr<PipeLink> link = link_;  // the host may answer after Stop
      local.Dialog(b, Text(a, 2), cef_jsdialog_type_t(a->GetInt(3)), Text(a, 4), Text(a, 5),
                   [link, token](bool ok, std::wstring input) {
                     auto out = Args();
                     out->SetInt(0, token);
                     out->SetBool(1, ok);
                     out->SetString(2, input);
                     link->Send(L"answer", out);
                   });
    }
  }

  // Shared with answers still pending in the engine's threads or the host; after Stop their
  // sends fail on the closed output.
  std::shared_ptr<PipeLink> link_;
  win::UniqueHandle process_;
  std::thread reader_;
  std::mutex m_;
  // Guarded by `m_`: Eval adds entries on its caller's thread and the reader removes them.
  std::map<int, std::function<void(std::wstring)>> evals_;
  std::atomic<int> lastToken_{0};
};

}  // namespace

// Takes ownership of the link and the process handle. The reader thread starts during
// construction, so messages can be dispatched before this returns.
std::unique_ptr<RenderChannel> SubProcessChannel(std::unique_ptr<PipeLink> link,
                                                 win::UniqueHandle process) {
  return std::make_unique<SubProcessChannelImpl>(std::move(link), std::move(process));
}

}  // namespace standin
