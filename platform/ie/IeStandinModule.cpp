#include "IeStandinModule.h"

#include "Binders/BindExport.h"
#include "Text/PathText.h"
#include "Win/BoundaryGuard.h"
#include "Win/DayLog.h"
#include "Win/FileSystem.h"
#include "Win/Handle.h"
#include "Win/ModulePath.h"
#include "Win/SystemMessage.h"

namespace ie {

namespace {

struct Bindings {
  win::UniqueModule module;
  ie_standin_create_t create = nullptr;
  ie_standin_control_t control = nullptr;
};

// Gives either a complete set of bindings or an empty one, never a part: every failure returns {},
// and the local handle then unloads what was loaded.
Bindings Load() {
  const std::wstring path = IeStandinPath();
  // A missing file is the ordinary case and is not logged, unlike the two failures below.
  if (!win::FileExists(path)) return {};
  win::UniqueModule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) {
    win::WriteLogMsgW(L"IE stand-in " + path + L" cannot be loaded: " +
                      win::SystemMessage(::GetLastError()));
    return {};
  }
  ie_standin_abi_version_t version = nullptr;
  Bindings bound;
  // The || chain reaches version() only when all three exports were bound. A missing export
  // therefore ends in the same log line as a different version number.
  if (!binders::BindExport(module.get(), "ie_standin_abi_version", version) ||
      !binders::BindExport(module.get(), "ie_standin_create", bound.create) ||
      !binders::BindExport(module.get(), "ie_standin_control", bound.control) ||
      version() != kIeStandinAbiVersion) {
    win::WriteLogMsgW(L"IE stand-in " + path + L" is of another version: not used");
    return {};
  }
  // The handle joins the bindings last, so function pointers leave Load only together with the
  // module they point into.
  bound.module = std::move(module);
  return bound;
}

// Looked for on first use. The module stays loaded at the process's end: a control let go then
// may still run in it.
struct ProcessBindings {
  Bindings bound = Load();
  ~ProcessBindings() { static_cast<void>(bound.module.release()); }
};

// The static is built by the first call, and its result holds for the process: a module file added
// later is not noticed until the next start.
const Bindings& Bound() {
  static ProcessBindings holder;
  return holder.bound;
}

// A stand-in control as Corvane holds it: the module's control, whose events reach the frame
// through the boundary guard (the module calls in as outside code does).
class StandinBrowser final : public IIeBrowser, public IIeBrowserEvents {
 public:
  explicit StandinBrowser(IIeBrowserEvents* events) : events_(events) {}
  // Registers the wrapper itself as the event receiver, so its address must stay the same while
  // the inner control lives. The forwarding methods do not test inner_, so they may be called only
  // after Make returned true.
  bool Make(HWND parent) {
    inner_.reset(Bound().create(parent, this));
    return inner_ != nullptr;
  }
  IIeBrowser* Inner() const { return inner_.get(); }

  HWND Window() override { return inner_->Window(); }
  void SetBounds(const RECT& rect) override { inner_->SetBounds(rect); }
  void Navigate(const std::wstring& url) override { inner_->Navigate(url); }
  void Refresh() override { inner_->Refresh(); }
  void Stop() override { inner_->Stop(); }
  void GoBack() override { inner_->GoBack(); }
  void GoForward() override { inner_->GoForward(); }
  std::wstring LocationURL() override { return inner_->LocationURL(); }
  std::wstring LocationName() override { return inner_->LocationName(); }
  bool Busy() override { return inner_->Busy(); }
  bool HasDocument() override { return inner_->HasDocument(); }
  void SetSilent(bool silent) override { inner_->SetSilent(silent); }
  bool Silent() override { return inner_->Silent(); }
  // Releases the inner control without deleting it, as IIeBrowser::Abandon asks. inner_ is null
  // afterwards, so this must be the last call before the wrapper is let go.
  void Abandon() override {
    inner_->Abandon();
    static_cast<void>(inner_.release());
  }
  void ExecScript(const std::wstring& code, const std::wstring& language) override {
    inner_->ExecScript(code, language);
  }

 private:
  // The handler runs before Raise returns, which is why the callers can capture by reference: a
  // cancel or target set by the frame is written straight into the module's variable.
  template <typename F>
  static void Raise(F&& handler) {
    win::GuardedVoid("IE stand-in event", std::forward<F>(handler));
  }
  void BeforeNavigate2(const std::wstring& url, bool& cancel) override {
    Raise([&] { events_->BeforeNavigate2(url, cancel); });
  }
  void NavigateComplete2(const std::wstring& url) override {
    Raise([&] { events_->NavigateComplete2(url); });
  }
  void DocumentComplete(const std::wstring& url) override {
    Raise([&] { events_->DocumentComplete(url); });
  }
  void TitleChange(const std::wstring& text) override {
    Raise([&] { events_->TitleChange(text); });
  }
  // The frame may set target to another wrapper: the module only calls it through IIeBrowser, so
  // it need not be an object of the module.
  void NewWindow2(IIeBrowser*& target, bool& cancel) override {
    Raise([&] { events_->NewWindow2(target, cancel); });
  }
  void NavigateError(const std::wstring& url, int statusCode, bool& cancel) override {
    Raise([&] { events_->NavigateError(url, statusCode, cancel); });
  }
  void StatusTextChange(const std::wstring& text) override {
    Raise([&] { events_->StatusTextChange(text); });
  }
  void CommandStateChange(int command, bool enabled) override {
    Raise([&] { events_->CommandStateChange(command, enabled); });
  }
  void WindowClosing(bool isChildWindow, bool& cancel) override {
    Raise([&] { events_->WindowClosing(isChildWindow, cancel); });
  }
  void DownloadBegin() override {
    Raise([&] { events_->DownloadBegin(); });
  }
  void DownloadComplete() override {
    Raise([&] { events_->DownloadComplete(); });
  }

  IIeBrowserEvents* events_;
  std::unique_ptr<IIeBrowser> inner_;
};

}  // namespace

std::wstring IeStandinPath() {
  // The name is appended without a separator, so FolderOf has to keep the trailing backslash.
  return text::FolderOf(win::ModulePath(nullptr)) + kIeStandinFileName;
}

bool UsesIeStandin() { return Bound().create != nullptr; }

std::unique_ptr<IIeBrowser> CreateStandinBrowser(HWND parent, IIeBrowserEvents* events) {
  auto browser = std::make_unique<StandinBrowser>(events);
  if (browser->Make(parent)) return browser;
  win::WriteLogMsgW(L"IE stand-in " + IeStandinPath() + L" made no control");
  return nullptr;
}

// The cast gives null for a null pointer and for the WebBrowser control. The module is handed the
// inner control, because it recognises only objects of its own class, not the wrapper.
IIeStandinControl* IeStandinControlOf(IIeBrowser* browser) {
  auto* standin = dynamic_cast<StandinBrowser*>(browser);
  return standin && Bound().control ? Bound().control(standin->Inner()) : nullptr;
}

}  // namespace ie
