// The stand-in Internet Explorer control: loads pages on a worker thread and raises the
// control's events on the window's thread, in the control's order.
#include <deque>
#include <mutex>

#include "IeStandin.h"
#include "Text/Utf.h"
#include "Win/BoundaryGuard.h"
#include "Win/Handle.h"
#include "Win/MemberWindowProc.h"
#include "Win/WindowClasses.h"
#include "pageload/HtmlScan.h"
#include "pageload/NetworkFetch.h"
#include "pageload/TaskThread.h"
#include "pageload/UrlText.h"
#include "engine/values/ValueObjects.h"

namespace ie::standin {

namespace {

constexpr wchar_t kWindowClass[] = L"CorvaneIeStandinWindow";
// Carries no data: it only tells the window's thread to look into done_.
constexpr UINT kLoaded = WM_APP + 0x4E;
// These codes have the top bit set, so as int they are negative (0x800C0005 is -2146697211) and
// cannot be mistaken for an HTTP status.
constexpr int kResourceNotFound = int(0x800C0005);  // INET_E_RESOURCE_NOT_FOUND
constexpr int kCannotConnect = int(0x800C0004);     // INET_E_CANNOT_CONNECT
constexpr int kDownloadFailure = int(0x800C0008);   // INET_E_DOWNLOAD_FAILURE

// One load, as request and result: Start fills everything but status and body, the worker adds
// these two and may replace url. It travels by value, so the threads share no Loaded object
// outside done_.
struct Loaded {
  int seq = 0;
  bool history = false;
  int historyIndex = -1;
  std::wstring url;
  int status = 0;  // HTTP status or a negative error
  std::string body;
};

// Loads a URL as the control would (blocking; worker thread).
void LoadUrl(Loaded& out, const std::atomic<bool>& cancelled) {
  std::wstring scheme = pageload::UrlScheme(out.url);
  if (scheme == L"about") {
    // Succeeds with an empty body, so the page has no title and shows its URL instead.
    out.status = 200;
  } else if (scheme == L"file") {
    win::UniqueFile f(CreateFileW(pageload::FileUrlToPath(out.url).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) {
      out.status = kResourceNotFound;
      return;
    }
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n) out.body.append(buf, n);
    out.status = 200;
  } else if (scheme == L"http" || scheme == L"https") {
    CefRefPtr<CefRequest> req = values::NewRequest();
    req->SetURL(out.url);
    pageload::LoadResult r = pageload::FetchFromNetwork(req, false, cancelled);
    // The many network errors are reduced to the three codes above: refused, reset or timed out
    // connections become "cannot connect", an unknown host "not found", the rest "download
    // failure".
    if (r.error == ERR_CONNECTION_REFUSED || r.error == ERR_CONNECTION_RESET ||
        r.error == ERR_TIMED_OUT) {
      out.status = kCannotConnect;
    } else if (r.error == ERR_NAME_NOT_RESOLVED) {
      out.status = kResourceNotFound;
    } else if (r.error != ERR_NONE || !r.response) {
      out.status = kDownloadFailure;
    } else {
      // An HTTP error such as 404 also comes this way; OnLoaded tells it from success by its
      // number. The URL that the fetch reports replaces the requested one and is what the history
      // and LocationURL then show.
      out.status = r.response->GetStatus();
      out.url = r.url;
      out.body = std::move(r.body);
    }
  } else {
    out.status = kResourceNotFound;
  }
}

// Its state belongs to the window's thread. The worker runs only the job posted by Start and
// touches just the job, its cancel flag and done_, the last under m_.
class IeStandin final : public IIeBrowser, public IIeStandinControl {
 public:
  IeStandin(HWND parent, IIeBrowserEvents* events) : events_(events) {
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = &win::MemberWindowProc<&IeStandin::WindowMessage, "IE control window">;
    wc.lpszClassName = kWindowClass;
    win::WindowClasses::Instance().Register(wc);
    // With a parent the window is a visible child; without one it is a popup that stays hidden.
    // The size of 100 by 100 holds until SetBounds.
    hwnd_ = CreateWindowExW(0, kWindowClass, L"", parent ? WS_CHILD | WS_VISIBLE : WS_POPUP, 0, 0,
                            100, 100, parent, nullptr, win::ThisModuleInstance(), nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    worker_.Start();
  }
  // The worker is stopped before the members go, because its job uses m_ and done_ through this
  // object. The window's pointer is cleared before DestroyWindow, so that the messages of its
  // destruction do not reach an object that is ending.
  ~IeStandin() override {
    if (cancel_) *cancel_ = true;
    worker_.Stop();
    if (hwnd_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  HWND Window() override { return hwnd_; }
  void SetBounds(const RECT& r) override {
    MoveWindow(hwnd_, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  void Navigate(const std::wstring& url) override { Start(url, false, -1); }
  // Loads as a history step to the current index, so no new entry is added. Before the first page
  // there is nothing to reload.
  void Refresh() override {
    if (!url_.empty()) Start(url_, true, index_);
  }
  // The flag tells a running fetch to end; the raised number makes OnLoaded drop a result that is
  // already finished or queued.
  void Stop() override {
    if (cancel_) *cancel_ = true;
    ++seq_;
    busy_ = false;
  }
  // From index 2 this loads entry 1. index_ itself moves only in Show, when the page has arrived,
  // so a stopped step leaves the position as it was.
  void GoBack() override {
    if (index_ > 0) Start(history_[index_ - 1], true, index_ - 1);
  }
  // The size is cast to int because index_ may be -1: with an empty history 0 < 0 is false and
  // nothing loads.
  void GoForward() override {
    if (index_ + 1 < int(history_.size())) Start(history_[index_ + 1], true, index_ + 1);
  }
  std::wstring LocationURL() override { return url_; }
  std::wstring LocationName() override { return title_.empty() ? url_ : title_; }
  bool Busy() override { return busy_; }
  bool HasDocument() override { return hasDocument_; }
  void SetSilent(bool silent) override { silent_ = silent; }
  bool Silent() override { return silent_; }
  // Wine has no script engine for the control: the stand-in records what it was asked to run.
  void ExecScript(const std::wstring& code, const std::wstring& language) override {
    scripts_.push_back(language + L": " + code);
  }
  std::vector<std::wstring> ExecutedScripts() override { return scripts_; }
  // The worker is not stopped, since it cannot be joined here. Its job may still use this object,
  // so the object must not be deleted afterwards.
  void Abandon() override {
    if (cancel_) *cancel_ = true;
    if (hwnd_) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
      hwnd_ = nullptr;
    }
  }

  void RaiseNewWindow(const std::wstring& url) override {
    IIeBrowser* target = nullptr;
    bool cancel = false;
    events_->NewWindow2(target, cancel);
    if (!cancel && target) target->Navigate(url);
  }
  void RaiseStatusText(const std::wstring& text) override { events_->StatusTextChange(text); }
  void RaiseScriptClose() override {
    bool cancel = false;
    events_->WindowClosing(false, cancel);
    if (!cancel) hasDocument_ = false;
  }

 private:
  // The frame is asked first: when it cancels, a load already running goes on untouched. Otherwise
  // the old load is cancelled and the new one gets the next number.
  void Start(const std::wstring& url, bool history, int historyIndex) {
    bool cancel = false;
    events_->BeforeNavigate2(url, cancel);
    if (cancel) return;
    if (cancel_) *cancel_ = true;
    // Each load has its own flag, shared with its job: the old job still sees its true after the
    // new load has put a fresh false here.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto flag = cancel_;
    busy_ = true;
    events_->DownloadBegin();
    Loaded job{++seq_, history, historyIndex, pageload::CanonicalUrl(url), 0, {}};
    // Copied for the worker, which must not read hwnd_ while Abandon sets it to null on the other
    // thread.
    HWND hwnd = hwnd_;
    worker_.Post([this, job, flag, hwnd]() mutable {
      LoadUrl(job, *flag);
      {
        std::lock_guard lock(m_);
        done_.push_back(std::move(job));
      }
      // Posted after the result is queued, so that the message always finds it.
      PostMessageW(hwnd, kLoaded, 0, 0);
    });
  }

  void OnLoaded() {
    std::deque<Loaded> done;
    {
      std::lock_guard lock(m_);
      // Takes all results at once and frees the lock before any event is raised, as a handler may
      // start another load. A later message may then find the queue empty, which does no harm.
      done.swap(done_);
    }
    for (auto& d : done) {
      // Tested for each result, because a handler called for an earlier one may have changed seq_.
      // With seq_ at 5, the result of load 4 is dropped.
      if (d.seq != seq_) continue;  // stopped or superseded
      busy_ = false;
      events_->DownloadComplete();
      if (d.status < 200 || d.status >= 400) {
        bool cancel = false;
        events_->NavigateError(d.url, d.status, cancel);
        // The frame took over the error: the page, its URL and the history stay as they were.
        if (cancel) continue;
        std::wstring page =
            d.status == 404 || d.status == kResourceNotFound ? L"http_404.htm" : L"navcancl.htm";
        Show(L"res://ieframe.dll/" + page + L"#" + d.url, L"", false, -1);
        continue;
      }
      std::wstring text = text::Utf8ToWide(d.body);
      pageload::HtmlScan scan = pageload::ScanHtml(text);
      Show(d.url, scan.hasTitle ? scan.title : L"", d.history, d.historyIndex);
    }
  }

  // The URL, title and history are set before the first event, so a handler that asks the control
  // already gets the new page. DocumentComplete comes last.
  void Show(const std::wstring& url, const std::wstring& title, bool history, int historyIndex) {
    url_ = url;
    title_ = title;
    hasDocument_ = true;
    if (history && historyIndex >= 0) {
      index_ = historyIndex;
    } else {
      // A new page drops the entries ahead of the current one: at index 1 of 4 entries two are
      // kept, the page becomes the third, and index_ is 2. For the first page index_ is -1 and the
      // list starts from empty.
      history_.resize(index_ + 1);
      history_.push_back(url);
      index_ = int(history_.size()) - 1;
    }
    events_->NavigateComplete2(url);
    events_->TitleChange(title.empty() ? url : title);
    events_->CommandStateChange(CSC_NAVIGATEBACK, index_ > 0);
    events_->CommandStateChange(CSC_NAVIGATEFORWARD, index_ + 1 < int(history_.size()));
    events_->DocumentComplete(url);
  }

  // The window procedure's member (win::MemberWindowProc).
  LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != kLoaded) return DefWindowProcW(hwnd, msg, wp, lp);
    OnLoaded();
    return 0;
  }

  IIeBrowserEvents* events_;
  HWND hwnd_ = nullptr;
  pageload::TaskThread worker_;
  std::mutex m_;
  std::deque<Loaded> done_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  int seq_ = 0;
  std::vector<std::wstring> history_;
  int index_ = -1;
  std::wstring url_, title_;
  // hasDocument_ starts true: a control without a first page yet still counts as having one, as in
  // the WebBrowser control.
  bool busy_ = false, hasDocument_ = true, silent_ = false;
  std::vector<std::wstring> scripts_;
};

}  // namespace

std::unique_ptr<IIeBrowser> NewStandinBrowser(HWND parent, IIeBrowserEvents* events) {
  return std::make_unique<IeStandin>(parent, events);
}

// Works on the module's own object; a wrapper around it is of another class and gives null.
IIeStandinControl* StandinControlOf(IIeBrowser* browser) {
  return dynamic_cast<IeStandin*>(browser);
}

}  // namespace ie::standin
