/*
 * Hosts the system's browser control in an OLE container and presents it as an IIeBrowser.
 * Creation runs in a fixed order: make the object, give it a site, activate it in place, fetch its
 * interfaces, then connect the event sink. The interface pointers are kept as members, so one
 * teardown serves a half-made control, an abandoned one and a freed one. Operations test their
 * pointer first and do nothing, or answer empty or false, when the control is gone. The sink calls
 * back into this object to reach the frame's events and to record whether a page was shown or
 * closed.
 */
#include "WebBrowserControl.h"

#include <exdisp.h>
#include <mshtml.h>
#include <ocidl.h>

#include <cstdio>

#include "BrowserEventSink.h"
#include "ControlSite.h"
#include "Variant.h"
#include "Web/WebNativeCall.h"
#include "Win/Ansi.h"
#include "Win/DayLog.h"
#include "Win/SystemMessage.h"

namespace ie {

namespace {

using Microsoft::WRL::ComPtr;

// "0x80040154 Class not registered": an error code with the system's text.
std::wstring ErrorText(HRESULT hr) {
  // The text takes 11 characters and the terminator ("0x", 8 digits, a space), so 16 are enough.
  wchar_t code[16];
  std::swprintf(code, 16, L"0x%08lX", static_cast<unsigned long>(hr));
  // The parentheses make the right side a std::wstring first; without them two plain wide
  // character pointers would be added, which does not compile.
  return code + (L" " + win::SystemMessage(DWORD(hr)));
}

class WebBrowserControl final : public IIeBrowser, public IEventSinkOwner {
 public:
  explicit WebBrowserControl(IIeBrowserEvents* events) : events_(events) {}
  ~WebBrowserControl() override { TearDown(); }
  WebBrowserControl(const WebBrowserControl&) = delete;
  WebBrowserControl& operator=(const WebBrowserControl&) = delete;

  // Makes the control in-place active in `parent`: S_OK, or the failure with `step` naming the
  // call that failed (what is made so far is torn down with the object).
  HRESULT Create(HWND parent, const char*& step);

  HWND Window() override { return window_; }
  void SetBounds(const RECT& rect) override {
    if (site_) site_->SetBounds(rect);
  }
  void Navigate(const std::wstring& url) override;
  void Refresh() override {
    if (browser_) browser_->Refresh();
  }
  void Stop() override {
    if (browser_) browser_->Stop();
  }
  void GoBack() override {
    if (browser_) browser_->GoBack();
  }
  void GoForward() override {
    if (browser_) browser_->GoForward();
  }
  std::wstring LocationURL() override {
    web::Bstr text;
    return browser_ && SUCCEEDED(browser_->get_LocationURL(text.put())) ? text.str() : L"";
  }
  std::wstring LocationName() override {
    web::Bstr text;
    return browser_ && SUCCEEDED(browser_->get_LocationName(text.put())) ? text.str() : L"";
  }
  bool Busy() override {
    VARIANT_BOOL busy = VARIANT_FALSE;
    // VARIANT_TRUE is -1, not 1, so the answer is compared with VARIANT_FALSE.
    return browser_ && SUCCEEDED(browser_->get_Busy(&busy)) && busy != VARIANT_FALSE;
  }
  // A page that closed itself leaves the control without its document; before the first
  // document completes the control has none yet and still counts as having its page.
  bool HasDocument() override { return !closed_ && (!documentShown_ || Document()); }
  void SetSilent(bool silent) override {
    if (browser_) browser_->put_Silent(silent ? VARIANT_TRUE : VARIANT_FALSE);
  }
  bool Silent() override {
    VARIANT_BOOL silent = VARIANT_FALSE;
    return browser_ && SUCCEEDED(browser_->get_Silent(&silent)) && silent != VARIANT_FALSE;
  }
  // No thread of ours to leave behind: the control is closed as when it is freed.
  void Abandon() override { TearDown(); }
  void ExecScript(const std::wstring& code, const std::wstring& language) override;

 private:
  // ---- IEventSinkOwner ----
  IIeBrowserEvents& Events() override { return *events_; }
  bool IsTopLevel(IDispatch* browser) override;
  IDispatch* NewWindowDispatch(IIeBrowser* target) override;
  void DocumentShown() override { documentShown_ = true; }
  // Never reset: after a page closed itself HasDocument stays false for the rest of this control's
  // life.
  void PageClosed() override { closed_ = true; }

  ComPtr<IDispatch> Document();
  // The container's order: deactivate, leave the site, close, unadvise the events, release.
  void TearDown();

  IIeBrowserEvents* events_;
  ComPtr<ControlSite> site_;
  ComPtr<IOleObject> object_;
  // The control's IUnknown, kept only to compare objects by COM identity (IsTopLevel).
  ComPtr<IUnknown> identity_;
  ComPtr<IOleInPlaceObject> inPlace_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<BrowserEventSink> sink_;
  ComPtr<IConnectionPoint> eventPoint_;
  // 0 means that the sink is not connected, and TearDown then skips Unadvise.
  DWORD cookie_ = 0;
  HWND window_ = nullptr;
  bool documentShown_ = false;
  bool closed_ = false;
};

// step is set before each call or group of calls, so an early return leaves it naming what failed.
// The last name covers three calls: a failed Advise is also reported as "DWebBrowserEvents2".
// Nothing is cleaned up here; the members keep what was made until TearDown.
HRESULT WebBrowserControl::Create(HWND parent, const char*& step) {
  step = "CoCreateInstance(CLSID_WebBrowser)";
  HRESULT hr = ::CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(object_.GetAddressOf()));
  if (FAILED(hr)) return hr;
  RECT bounds{};
  // Without a parent the bounds stay all zero.
  if (parent) ::GetClientRect(parent, &bounds);
  site_ = win::MakeComObject<ControlSite>(parent);
  // The site gets its bounds before the activation, during which the control can ask it for its
  // position.
  site_->SetBounds(bounds);
  step = "IOleObject::SetClientSite";
  if (FAILED(hr = object_->SetClientSite(site_.Get()))) return hr;
  step = "IOleObject::DoVerb(OLEIVERB_INPLACEACTIVATE)";
  if (FAILED(
          hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, parent, &bounds)))
    return hr;
  step = "IOleInPlaceObject";
  if (FAILED(hr = object_.As(&inPlace_))) return hr;
  // The site keeps a plain pointer, valid only while inPlace_ holds its reference; TearDown clears
  // it first.
  site_->SetInPlaceObject(inPlace_.Get());
  inPlace_->GetWindow(&window_);
  step = "IWebBrowser2";
  if (FAILED(hr = object_.As(&browser_)) || FAILED(hr = object_.As(&identity_))) return hr;
  step = "DWebBrowserEvents2";
  ComPtr<IConnectionPointContainer> points;
  if (FAILED(hr = object_.As(&points)) ||
      FAILED(hr = points->FindConnectionPoint(DIID_DWebBrowserEvents2, &eventPoint_)))
    return hr;
  // The sink gets this object as its owner without a count on it, hence the Detach in TearDown. It
  // is connected after browser_ and identity_ are set, so that the first event already finds both.
  sink_ = win::MakeComObject<BrowserEventSink>(this, identity_.Get());
  if (FAILED(hr = eventPoint_->Advise(sink_.Get(), &cookie_))) return hr;
  // A control that a page's new window may open in must be known to the system as a browser.
  browser_->put_RegisterAsBrowser(VARIANT_TRUE);
  return S_OK;
}

// May run more than once, as after Abandon and again in the destructor: each pointer is tested
// before use and reset at the end. It also serves a Create that stopped halfway.
void WebBrowserControl::TearDown() {
  if (sink_) sink_->Detach();  // nothing reaches the frame while the control goes
  // Cleared before the deactivation, so that a call the control makes to its site on the way out
  // no longer moves it.
  if (site_) site_->SetInPlaceObject(nullptr);
  if (inPlace_) inPlace_->InPlaceDeactivate();
  if (object_) {
    // Makes the control drop its reference to the site, which would otherwise keep the two alive.
    object_->SetClientSite(nullptr);
    object_->Close(OLECLOSE_NOSAVE);
  }
  if (eventPoint_ && cookie_) eventPoint_->Unadvise(cookie_);
  cookie_ = 0;
  eventPoint_.Reset();
  sink_.Reset();
  browser_.Reset();
  inPlace_.Reset();
  identity_.Reset();
  object_.Reset();
  // Our reference to the site goes last, after those to the control that may still call it.
  site_.Reset();
  window_ = nullptr;
}

// The caller learns of a refused call only through the log. Success means that the navigation was
// accepted, not that the page loaded; a later failure arrives as the NavigateError event.
void WebBrowserControl::Navigate(const std::wstring& url) {
  if (!browser_) return;
  web::Bstr text(url);
  // A plain VARIANT on purpose: text owns the string, and the clearing destructor of Variant would
  // free it a second time.
  VARIANT target;
  ::VariantInit(&target);
  V_VT(&target) = VT_BSTR;
  V_BSTR(&target) = text.get();
  Variant flags, frame, postData, headers;  // the optional arguments, empty
  const HRESULT hr = browser_->Navigate2(&target, &flags.v, &frame.v, &postData.v, &headers.v);
  if (FAILED(hr))
    win::WriteLogMsgW(L"WebBrowser control: Navigate2 " + url + L" failed: " + ErrorText(hr));
}

ComPtr<IDispatch> WebBrowserControl::Document() {
  ComPtr<IDispatch> document;
  if (browser_) browser_->get_Document(document.GetAddressOf());
  return document;
}

// Does nothing when there is no document or when it is not HTML, in which case the query for
// IHTMLDocument2 fails. The script's result is dropped, and a failure is not reported.
void WebBrowserControl::ExecScript(const std::wstring& code, const std::wstring& language) {
  ComPtr<IHTMLDocument2> document;
  ComPtr<IHTMLWindow2> window;
  const ComPtr<IDispatch> dispatch = Document();
  if (!dispatch || FAILED(dispatch.As(&document)) ||
      FAILED(document->get_parentWindow(window.GetAddressOf())) || !window)
    return;  // no page to run it in
  web::Bstr codeText(code), languageText(language);
  Variant result;
  window->execScript(codeText.get(), languageText.get(), &result.v);
}

// Two interface pointers to one object may differ, but COM guarantees that asking it for IUnknown
// gives the same pointer each time. The event's source is therefore asked for IUnknown before
// comparing. The browser of a frame inside the page has another identity and gives false, as does
// null.
bool WebBrowserControl::IsTopLevel(IDispatch* browser) {
  ComPtr<IUnknown> identity;
  return browser && identity_ &&
         SUCCEEDED(browser->QueryInterface(IID_PPV_ARGS(identity.GetAddressOf()))) &&
         identity.Get() == identity_.Get();
}

// Gives null for a null target, for a control of another class and for one already torn down.
// Otherwise get_Application has added a reference, which passes to the caller to release.
IDispatch* WebBrowserControl::NewWindowDispatch(IIeBrowser* target) {
  auto* control = dynamic_cast<WebBrowserControl*>(target);
  IDispatch* application = nullptr;
  if (control && control->browser_) control->browser_->get_Application(&application);
  return application;
}

}  // namespace

// On failure the control is destroyed on return, and its destructor takes down whatever Create had
// made.
std::unique_ptr<IIeBrowser> CreateWebBrowserControl(HWND parent, IIeBrowserEvents* events) {
  auto control = std::make_unique<WebBrowserControl>(events);
  const char* step = "";
  const HRESULT hr = control->Create(parent, step);
  if (SUCCEEDED(hr)) return control;
  win::WriteLogMsgW(L"WebBrowser control cannot be made: " + win::AnsiToWide(step) + L" failed: " +
                    ErrorText(hr));
  return nullptr;
}

}  // namespace ie
