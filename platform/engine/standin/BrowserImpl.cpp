/*
 * Runs browser windows and their frames, from creation through navigation and history to closing.
 * Navigate starts a load, its result is posted back to the UI thread, CommitDocument records it
 * and passes the text to the render channel, and DocumentLoaded ends the cycle. Every navigation
 * takes a new navSeq number on its frame, and late results with an older number are dropped.
 * Browser and frames hold references to each other until Detach breaks the cycle. Mutexes guard
 * the shared fields, while most client callbacks are made on the UI thread with no lock held.
 */
#include "BrowserImpl.h"

#include "Engine.h"
#include "MenuAndDownload.h"
#include "RenderChannel.h"
#include "RenderSide.h"
#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "engine/values/ValueObjects.h"
#include "pageload/UrlText.h"

namespace standin {
namespace {

constexpr wchar_t kWindowClass[] = L"CorvaneEngineBrowserWindow";

// The class cursor is what DefWindowProc restores when the mouse moves over the client area, so it
// is set here rather than per window.
void RegisterWindowClass(WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = kWindowClass;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  win::WindowClasses::Instance().Register(wc);
}

CefRefPtr<CefRequest> GetRequestFor(const std::wstring& url) {
  CefRefPtr<CefRequest> r = CefRequest::Create();
  r->SetURL(url);
  r->SetMethod(L"GET");
  return r;
}

}  // namespace

// ---- FrameImpl ----

FrameImpl::FrameImpl(CefRefPtr<BrowserImpl> browser, int64 id, int64 parentId, std::wstring name)
    : browser_(browser), id_(id), parentId_(parentId), name_(std::move(name)) {}

bool FrameImpl::IsValid() {
  std::lock_guard lock(m_);
  return browser_ != nullptr;
}
CefRefPtr<BrowserImpl> FrameImpl::Browser() {
  std::lock_guard lock(m_);
  return browser_;
}
CefRefPtr<CefBrowser> FrameImpl::GetBrowser() { return Browser(); }
std::wstring FrameImpl::Url() {
  std::lock_guard lock(m_);
  return url_;
}
void FrameImpl::SetUrl(const std::wstring& url) {
  std::lock_guard lock(m_);
  url_ = url;
}
std::wstring FrameImpl::Source() {
  std::lock_guard lock(m_);
  return source_;
}
void FrameImpl::SetSource(const std::wstring& source) {
  std::lock_guard lock(m_);
  source_ = source;
}
// Breaks the reference cycle with the browser. keep is declared before the lock, so it is
// destroyed after the unlock: if it held the last reference, the browser's destruction would not
// run while this frame's mutex is held.
void FrameImpl::Detach() {
  CefRefPtr<BrowserImpl> keep;
  std::lock_guard lock(m_);
  keep = std::move(browser_);
}

// A parent id of 0 marks a top-level frame, which has no parent. Browser() returns a counted copy
// and drops the frame's lock before GetFrame takes the browser's lock; CommitDocument nests them
// browser first, so holding both here in the other order could deadlock.
CefRefPtr<CefFrame> FrameImpl::GetParent() {
  auto b = Browser();
  return (b && parentId_) ? b->GetFrame(parentId_) : nullptr;
}

// The text is copied now and delivered later, so the visitor sees the source as it was at the time
// of the call even if a new document commits in between.
void FrameImpl::GetSource(CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor) return;
  std::wstring s = Source();
  Engine::Get().PostUi([visitor, s] { visitor->Visit(s); });
}

// Keeps the characters outside angle brackets, so <b>Hi</b> there becomes Hi there. Nothing else
// is interpreted: entities stay as written and the text between script tags is kept.
void FrameImpl::GetText(CefRefPtr<CefStringVisitor> visitor) {
  if (!visitor) return;
  std::wstring s = Source(), out;
  bool inTag = false;
  for (wchar_t c : s) {
    if (c == L'<')
      inTag = true;
    else if (c == L'>')
      inTag = false;
    else if (!inTag)
      out += c;
  }
  Engine::Get().PostUi([visitor, out] { visitor->Visit(out); });
}

void FrameImpl::LoadRequest(CefRefPtr<CefRequest> request) {
  auto b = Browser();
  if (b && request) b->Navigate(this, request, NavKind::Normal);
}

void FrameImpl::LoadURL(const CefString& url) { LoadRequest(GetRequestFor(url.ToWString())); }

void FrameImpl::LoadString(const CefString& string_val, const CefString& url) {
  auto b = Browser();
  if (!b) return;
  CefRefPtr<FrameImpl> self(this);
  std::wstring text = string_val.ToWString(), u = url.ToWString();
  // Commits the given text directly, with no request and a status of 200. Raising navSeq first
  // makes the result of a load still in flight fail its number check instead of replacing this
  // text.
  Engine::Get().PostUi([b, self, text, u] {
    self->navSeq++;
    b->CommitDocument(self, u, text, 200, NavKind::Normal, -1);
  });
}

// The code is recorded before it goes to the render channel, so the record shows what was asked
// for, whether or not the script later succeeds. A detached frame records and runs nothing.
void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                  int start_line) {
  auto b = Browser();
  if (!b) return;
  Engine::Get().WithRecords([&](Records& r) { r.executedScripts.push_back(code.ToWString()); });
  Engine::Get().Channel().Execute(b, this, code.ToWString(), script_url.ToWString(), start_line);
}

// Contexts may only be used on the render thread, so a caller on another thread gets null.
CefRefPtr<CefV8Context> FrameImpl::GetV8Context() {
  if (!Engine::Get().OnRender()) return nullptr;
  return Engine::Get().Render().ContextOf(id_);
}

// ---- BrowserImpl ----

BrowserImpl::BrowserImpl(int id, CefRefPtr<CefClient> client, const CefBrowserSettings& settings,
                         bool popup, HWND opener)
    : id_(id), client_(client), settings_(settings), popup_(popup), opener_(opener) {
  // The frame takes a counted reference to this browser while the constructor is still running,
  // and keeps it, so the count does not fall back to zero before the creator takes its own
  // reference.
  main_ = new FrameImpl(this, Engine::Get().NextFrameId(), 0, L"");
  frames_[main_->GetIdentifier()] = main_;
}

LRESULT BrowserImpl::WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without the pair Windows would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(hwnd, &ps);
    View().Paint(hwnd, dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (msg == WM_DESTROY) {
    // The slot is emptied first so that DestroyNow cannot find the pointer and release the
    // window's reference a second time. self is taken before Release because that may otherwise be
    // the last reference, and it keeps the object alive until the posted FinishClose has run.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    CefRefPtr<BrowserImpl> self(this);
    Release();  // the reference the window held
    Engine::Get().PostUi([self] { self->FinishClose(); });
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

bool BrowserImpl::CreateHostWindow(const CefWindowInfo& info) {
  RegisterWindowClass(&win::MemberWindowProc<&BrowserImpl::WindowMessage, "engine browser window">);
  // An explicit style wins. With a style of 0, a parent gives a visible child and no parent gives
  // an ordinary overlapped window. A parent always adds WS_CHILD, even to an explicit style.
  DWORD style =
      info.style ? info.style : (info.parent_window ? WS_CHILD | WS_VISIBLE : WS_OVERLAPPEDWINDOW);
  if (info.parent_window) style |= WS_CHILD;
  hwnd_ = CreateWindowExW(info.ex_style, kWindowClass, info.window_name.c_str(), style, info.x,
                          info.y, info.width, info.height, info.parent_window, nullptr,
                          win::ThisModuleInstance(), nullptr);
  if (!hwnd_) return false;
  AddRef();  // held by the window until WM_DESTROY
  // Filled in only after creation succeeds, so the slot is still zero during the messages sent
  // inside CreateWindowExW. DestroyNow casts it back to BrowserImpl, so it must hold exactly that
  // pointer type.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA,
                    reinterpret_cast<LONG_PTR>(static_cast<BrowserImpl*>(this)));
  return true;
}

bool BrowserImpl::CanGoBack() {
  std::lock_guard lock(m_);
  return historyIndex_ > 0;
}
bool BrowserImpl::CanGoForward() {
  std::lock_guard lock(m_);
  // With three entries and index 1, 1 + 1 < 3 allows going forward; at index 2 it does not. The
  // cast keeps the comparison signed, which matters when the index is negative.
  return historyIndex_ + 1 < int(history_.size());
}
void BrowserImpl::GoBack() { GoToOffset(-1); }
void BrowserImpl::GoForward() { GoToOffset(1); }

// The target is worked out when the task runs, not when the button is pressed. historyIndex_ moves
// only in CommitDocument, so a failed load leaves the position alone, and a second GoBack run
// before the first commits picks the same target.
void BrowserImpl::GoToOffset(int offset) {
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().PostUi([self, offset] {
    int target;
    std::wstring url;
    {
      std::lock_guard lock(self->m_);
      target = self->historyIndex_ + offset;
      if (self->historyIndex_ < 0 || target < 0 || target >= int(self->history_.size())) return;
      url = self->history_[target];
    }
    self->Navigate(self->main_, GetRequestFor(url), NavKind::History, target);
  });
}
bool BrowserImpl::IsLoading() {
  std::lock_guard lock(m_);
  return loading_;
}
void BrowserImpl::Reload() {
  std::wstring url = main_->Url();
  if (!url.empty()) Navigate(main_, GetRequestFor(url), NavKind::Reload);
}
void BrowserImpl::StopLoad() {
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().PostUi([self] {
    // Frames() returns a copy, so the load error callbacks made by AbortPending run without the
    // browser's lock and may change the frame map.
    for (auto& f : self->Frames()) self->AbortPending(f);
    self->SetLoading(false);
  });
}
bool BrowserImpl::HasDocument() { return !main_->Url().empty(); }

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64 identifier) {
  std::lock_guard lock(m_);
  auto it = frames_.find(identifier);
  return it == frames_.end() ? nullptr : it->second;
}
CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name) {
  std::lock_guard lock(m_);
  for (auto& kv : frames_)
    if (kv.second->GetName() == name) return kv.second;
  return nullptr;
}
size_t BrowserImpl::GetFrameCount() {
  std::lock_guard lock(m_);
  return frames_.size();
}
// Adds to whatever the vector already holds; it is not cleared first.
void BrowserImpl::GetFrameIdentifiers(std::vector<int64>& identifiers) {
  std::lock_guard lock(m_);
  for (auto& kv : frames_) identifiers.push_back(kv.first);
}
void BrowserImpl::GetFrameNames(std::vector<CefString>& names) {
  std::lock_guard lock(m_);
  for (auto& kv : frames_) names.push_back(kv.second->GetName());
}
// A snapshot of counted references, so callers can call out or detach frames while the map itself
// changes.
std::vector<CefRefPtr<FrameImpl>> BrowserImpl::Frames() {
  std::lock_guard lock(m_);
  std::vector<CefRefPtr<FrameImpl>> out;
  for (auto& kv : frames_) out.push_back(kv.second);
  return out;
}
bool BrowserImpl::Closed() {
  std::lock_guard lock(m_);
  return closed_;
}

// A true result means the message was queued, not that it was received. The browser-side branch
// checks Closed again when the task runs, since the browser may close in between.
bool BrowserImpl::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
  if (!message || Closed()) return false;
  CefRefPtr<BrowserImpl> self(this);
  CefRefPtr<CefProcessMessage> copy = message->Copy();  // the sender keeps its own
  if (target_process == PID_RENDERER) {
    Engine::Get().Channel().Message(self, copy);
    return true;
  }
  Engine::Get().PostUi([self, copy] {
    if (self->client_ && !self->Closed())
      self->client_->OnProcessMessageReceived(self, PID_RENDERER, copy);
  });
  return true;
}

void BrowserImpl::CloseBrowser(bool force_close) {
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().PostUi([self, force_close] {
    {
      std::lock_guard lock(self->m_);
      if (self->closing_ || self->closed_) return;
    }
    if (!force_close) {
      // A true answer from DoClose leaves closing_ unset, so a later CloseBrowser call can still
      // go through.
      if (auto ls = self->LifeSpan(); ls && ls->DoClose(self))
        return;  // the application closes the window
    }
    {
      std::lock_guard lock(self->m_);
      self->closing_ = true;
    }
    if (self->hwnd_) {
      // WM_DESTROY then posts FinishClose, so the windowed and windowless paths end in the same
      // cleanup.
      DestroyWindow(self->hwnd_);
    } else {
      self->FinishClose();
    }
  });
}

// The closed_ flag lets this run only once, and makes it a no-op after DestroyNow. OnBeforeClose
// comes before Detach so the client can still reach the browser from its frames; self then keeps
// the object alive while the frames and the engine drop their references.
void BrowserImpl::FinishClose() {
  {
    std::lock_guard lock(m_);
    if (closed_) return;
    closed_ = true;
    closing_ = true;
  }
  hwnd_ = nullptr;
  for (auto& f : Frames()) {
    if (f->job) CancelLoad(f->job);
    f->job = nullptr;
  }
  if (auto ls = LifeSpan()) ls->OnBeforeClose(this);
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().Channel().BrowserDestroyed(self);
  for (auto& f : Frames()) f->Detach();
  Engine::Get().RemoveBrowser(id_);
}

// Tears down at once, without DoClose, OnBeforeClose or a notice to the render channel. It takes
// no reference to itself while dropping those of the window and frames, so the caller must hold
// one.
void BrowserImpl::DestroyNow() {
  {
    std::lock_guard lock(m_);
    closed_ = true;
  }
  for (auto& f : Frames()) {
    if (f->job) CancelLoad(f->job);
    f->job = nullptr;
  }
  if (hwnd_ && IsWindow(hwnd_)) {
    auto* raw = reinterpret_cast<BrowserImpl*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    // Windows lets only the creating thread destroy a window, so the call is skipped elsewhere.
    // The window's reference is released either way, and raw is null if WM_DESTROY has already
    // released it.
    if (Engine::Get().OnUi()) DestroyWindow(hwnd_);
    if (raw) raw->Release();
  }
  hwnd_ = nullptr;
  for (auto& f : Frames()) f->Detach();
  Engine::Get().RemoveBrowser(id_);
}

// A remote debugging port of 0 or less means there is no address to give. The path ends in the
// browser id, so browser 3 gets devtools/page/3.
CefString BrowserImpl::GetDevToolsURL(bool http_scheme) {
  int port = Engine::Get().Settings().remote_debugging_port;
  if (port <= 0) return {};
  std::wstring ws =
      L"127.0.0.1:" + std::to_wstring(port) + L"/devtools/page/" + std::to_wstring(id_);
  return (http_scheme
              ? L"http://127.0.0.1:" + std::to_wstring(port) + L"/devtools/devtools.html?ws="
              : std::wstring(L"chrome-devtools://devtools/devtools.html?ws=")) +
         ws;
}

// Shows no dialog: the request is recorded as mode|title|default name|types and answered from the
// prepared paths. Types are joined with commas, so .png and .jpg become .png,.jpg. Modes other
// than FILE_DIALOG_OPEN_MULTIPLE take just the first path, and an empty answer is still delivered.
void BrowserImpl::RunFileDialog(cef_file_dialog_mode_t mode, const CefString& title,
                                const CefString& default_file_name,
                                const std::vector<CefString>& accept_types,
                                CefRefPtr<CefRunFileDialogCallback> callback) {
  std::wstring types;
  for (auto& t : accept_types) types += (types.empty() ? L"" : L",") + t.ToWString();
  std::vector<CefString> answer;
  Engine::Get().WithRecords([&](Records& r) {
    r.fileDialogs.push_back(std::to_wstring(int(mode)) + L"|" + title.ToWString() + L"|" +
                            default_file_name.ToWString() + L"|" + types);
    for (auto& p : r.fileDialogAnswer) {
      answer.push_back(p);
      if (mode != FILE_DIALOG_OPEN_MULTIPLE) break;
    }
  });
  if (!callback) return;
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().PostUi(
      [self, callback, answer] { callback->OnFileDialogDismissed(self.get(), answer); });
}

void BrowserImpl::StartDownload(const CefString& url) {
  CefRefPtr<BrowserImpl> self(this);
  std::wstring u = url.ToWString();
  Engine::Get().PostUi([self, u] { self->Download(u, L""); });
}

void BrowserImpl::Print() {
  Engine::Get().WithRecords([](Records& r) { ++r.prints; });
}

void BrowserImpl::SetLoading(bool loading) {
  bool back, fwd;
  {
    std::lock_guard lock(m_);
    // Only real changes reach the client, so repeated calls during one navigation give a single
    // notification. The history flags are read under the same lock and therefore match each other.
    if (loading_ == loading) return;
    loading_ = loading;
    back = historyIndex_ > 0;
    fwd = historyIndex_ + 1 < int(history_.size());
  }
  if (auto l = Load()) l->OnLoadingStateChange(this, loading, back, fwd);
}

// A frame with no job reports nothing. Raising navSeq discards a result that is already queued,
// and the error carries pendingUrl, which is why Navigate calls this before overwriting that
// field.
void BrowserImpl::AbortPending(CefRefPtr<FrameImpl> frame) {
  if (!frame->job) return;
  CancelLoad(frame->job);
  frame->job = nullptr;
  frame->navSeq++;
  if (auto l = Load())
    l->OnLoadError(this, frame.get(), ERR_ABORTED, ErrorText(ERR_ABORTED), frame->pendingUrl);
}

void BrowserImpl::Navigate(CefRefPtr<FrameImpl> frame, CefRefPtr<CefRequest> request, NavKind kind,
                           int historyIndex) {
  CefRefPtr<BrowserImpl> self(this);
  if (!Engine::Get().OnUi()) {
    Engine::Get().PostUi([self, frame, request, kind, historyIndex] {
      self->Navigate(frame, request, kind, historyIndex);
    });
    return;
  }
  if (Closed()) return;
  std::wstring url = pageload::CanonicalUrl(request->GetURL().ToWString());
  request->SetURL(url);
  values::SetResourceType(request, frame->IsMain() ? RT_MAIN_FRAME : RT_SUB_FRAME);
  if (request->GetFirstPartyForCookies().empty()) request->SetFirstPartyForCookies(url);
  // The client sees the canonical URL and the resource type already set. Refusing here leaves a
  // load in progress untouched, because the abort comes afterwards.
  if (auto rh = Requests(); rh && rh->OnBeforeBrowse(this, frame.get(), request, false)) return;
  AbortPending(frame);
  int seq = ++frame->navSeq;
  frame->pendingUrl = url;
  if (frame->IsMain()) SetLoading(true);
  frame->job = StartLoad(
      this, frame.get(), request, [self, frame, seq, kind, historyIndex](pageload::LoadResult&& r) {
        // The completion hops to the UI thread before touching the frame. Sharing the result lets
        // the posted task be copied without duplicating the loaded body.
        auto result = std::make_shared<pageload::LoadResult>(std::move(r));
        Engine::Get().PostUi([self, frame, seq, kind, historyIndex, result] {
          if (frame->navSeq != seq || self->Closed()) return;  // superseded; the abort was reported
          frame->job = nullptr;
          // Nothing is committed on failure, so the previous document, its URL and the history
          // position stay in place.
          if (result->error != ERR_NONE) {
            if (auto l = self->Load())
              l->OnLoadError(self, frame.get(), cef_errorcode_t(result->error),
                             ErrorText(result->error), frame->pendingUrl);
            if (frame->IsMain()) self->SetLoading(false);
            return;
          }
          self->CommitDocument(frame, result->url, BodyText(*result),
                               result->response ? result->response->GetStatus() : 200, kind,
                               historyIndex);
        });
      });
}

void BrowserImpl::CommitDocument(CefRefPtr<FrameImpl> frame, const std::wstring& url,
                                 const std::wstring& text, int status, NavKind kind,
                                 int historyIndex) {
  frame->SetUrl(url);
  frame->SetSource(text);
  if (frame->IsMain()) {
    view_.Clear(hwnd_);
    SetLoading(true);
    std::lock_guard lock(m_);
    // A history move only changes the index, and a reload keeps its entry. Other navigations cut
    // off the forward entries: with three entries and index 0, resize(1) leaves one, the new URL
    // makes two, and the index becomes 1. A reload with no entry yet also adds one.
    if (kind == NavKind::History && historyIndex >= 0 && historyIndex < int(history_.size())) {
      historyIndex_ = historyIndex;
    } else if (kind != NavKind::Reload || historyIndex_ < 0) {
      history_.resize(historyIndex_ + 1);
      history_.push_back(url);
      historyIndex_ = int(history_.size()) - 1;
    }
    // Frames of the previous document go away with it.
    for (auto it = frames_.begin(); it != frames_.end();) {
      if (it->second != main_) {
        it->second->Detach();
        it = frames_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (auto d = Display()) d->OnAddressChange(this, frame.get(), url);
  // Address change and load start are reported before the text goes to the render side, so the
  // client hears of the document before its scripts can run.
  if (auto l = Load()) l->OnLoadStart(this, frame.get());
  CefRefPtr<BrowserImpl> self(this);
  int seq = frame->navSeq;
  Engine::Get().Channel().LoadDocument(self, frame, url, text, seq, status);
}

void BrowserImpl::DocumentLoaded(CefRefPtr<FrameImpl> frame, int seq, int status) {
  // A newer navigation or a close makes this notice stale. For a current one, OnLoadEnd comes
  // before the loading state turns off.
  if (frame->navSeq != seq || Closed()) return;
  if (auto l = Load()) l->OnLoadEnd(this, frame.get(), status);
  if (frame->IsMain()) SetLoading(false);
}

void BrowserImpl::TitleChanged(CefRefPtr<FrameImpl> frame, const std::wstring& title) {
  if (!frame->IsMain() || Closed()) return;
  view_.SetTitle(hwnd_, title);
  if (auto d = Display()) d->OnTitleChange(this, title);
}

void BrowserImpl::LoadChildFrame(CefRefPtr<FrameImpl> parent, const std::wstring& name,
                                 const std::wstring& url) {
  if (Closed()) return;
  CefRefPtr<FrameImpl> child =
      new FrameImpl(this, Engine::Get().NextFrameId(), parent->GetIdentifier(), name);
  {
    // The child is registered before it navigates, so a client handling OnBeforeBrowse can already
    // look it up by id.
    std::lock_guard lock(m_);
    frames_[child->GetIdentifier()] = child;
  }
  Navigate(child, GetRequestFor(url.empty() ? L"about:blank" : url), NavKind::Normal);
}

// OnBeforePopup is asked on the IO thread and may replace the client, settings and window info,
// which are passed as local copies so the opener keeps its own. WS_VISIBLE is cleared first, so
// the popup starts hidden unless the handler sets it again. Window creation then moves to the UI
// thread.
void BrowserImpl::Popup(CefRefPtr<FrameImpl> frame, const std::wstring& url,
                        const std::wstring& frameName) {
  CefRefPtr<BrowserImpl> self(this);
  Engine::Get().PostIo([self, frame, url, frameName] {
    CefWindowInfo info;
    info.SetAsPopup(nullptr, frameName);
    info.style &= ~WS_VISIBLE;
    CefRefPtr<CefClient> client = self->client_;
    CefBrowserSettings settings = self->settings_;
    bool noJs = false;
    CefPopupFeatures features;
    if (auto ls = self->LifeSpan();
        ls && ls->OnBeforePopup(self, frame.get(), url, frameName, features, info, client, settings,
                                &noJs)) {
      return;  // cancelled
    }
    Engine::Get().PostUi(
        [info, client, url, settings] { CreateBrowserNow(info, client, url, settings, true); });
  });
}

void BrowserImpl::Download(const std::wstring& url, const std::wstring& suggestedName) {
  StartDownloadFlow(this, url, suggestedName);
}

void BrowserImpl::ShowContextMenu(int commandToChoose, std::vector<std::wstring>* labels) {
  RunContextMenu(this, main_.get(), commandToChoose, labels);
}

// Returns null when the engine is not initialized, the caller is not on the UI thread or the
// window cannot be created. The browser is registered and announced to the render channel before
// any client callback, and OnAfterCreated is posted ahead of the first navigation; the caller gets
// the browser without waiting for either.
CefRefPtr<BrowserImpl> CreateBrowserNow(const CefWindowInfo& info, CefRefPtr<CefClient> client,
                                        const CefString& url, const CefBrowserSettings& settings,
                                        bool popup) {
  Engine& e = Engine::Get();
  if (!e.Initialized() || !e.OnUi()) return nullptr;
  CefRefPtr<BrowserImpl> b =
      new BrowserImpl(e.NextBrowserId(), client, settings, popup, info.parent_window);
  if (!b->CreateHostWindow(info)) return nullptr;
  e.AddBrowser(b);
  e.Channel().BrowserCreated(b);
  e.PostUi([b] {
    if (auto ls = b->LifeSpan()) ls->OnAfterCreated(b);
  });
  if (!url.empty()) {
    std::wstring u = url.ToWString();
    e.PostUi([b, u] { b->Navigate(b->MainFrameImpl(), GetRequestFor(u), NavKind::Normal); });
  }
  return b;
}

}  // namespace standin
